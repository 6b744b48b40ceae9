#!/usr/bin/env bash
# bench/tintweb/run.sh [BUILD_DIR]: times tintweb end to end on C corpora of
# about 2 MB and 20 MB made from the headers in /usr/include and a C++ corpus
# of about 50 MB from /usr/include/c++, against an escape-only pass
# (sed 's/</\&lt;/g') and, when they are installed, source-highlight,
# highlight and pygmentize on the same job (each writes HTML to a file).
# Every figure that is judged is a ratio of two measures of this one run,
# since the machine is shared: tintweb against sed (target: at most 2.5 times
# slower), highlight against tintweb (target: at least 40 times slower), and
# peak memory (from /usr/bin/time -v) against 1.5 times the file plus 16 MB.
#
# BUILD_DIR (default: build) must hold a Release build: bin/ with tintweb,
# the library and ColorSet.Hrc side by side. The store is an empty file made
# here, so tintweb takes the library and syntax base beside itself.
# Environment: RUNS (hyperfine runs per command, default 10), WORK (scratch
# directory, default a new one under /tmp).
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=corpus.sh
. "$here/corpus.sh"
bench_start run "${1:-}" hyperfine python3
runs=${RUNS:-10}
[ -x /usr/bin/time ] || { echo "run.sh: /usr/bin/time is not installed (Debian package time)" >&2; exit 1; }
[ -f "$bin/ColorSet.Hrc" ] || { echo "run.sh: no syntax base $bin/ColorSet.Hrc" >&2; exit 1; }

# peak COMMAND: maximum resident set size in kB.
peak() {
  /usr/bin/time -v sh -c "$1" 2>&1 >/dev/null | sed -n 's/.*Maximum resident set size (kbytes): //p'
}

results=$work/results.txt
: >"$results"
printf '%-16s %-6s %8s %10s %9s %12s %12s\n' tool corpus "size MB" "time s" "MB/s" "peak MB" "target MB"
for corpus_spec in 2mb:2000000:/usr/include:c 20mb:20000000:/usr/include:c 50mb:50000000:/usr/include/c++:cpp; do
  IFS=: read -r name bytes dir lang <<<"$corpus_spec"
  file=$(corpus "corpus-$name" "$bytes" "$dir" "$lang")
  size=$(stat -c %s "$file")
  out=$work/out-$name.html
  # One run first: tintweb must succeed and write a coloured page.
  if ! "$bin/tintweb" "$file" >"$out" 2>"$work/err"; then
    echo "run.sh: tintweb failed: $(cat "$work/err")" >&2
    exit 1
  fi
  declare -A commands=(
    [tintweb]="'$bin/tintweb' '$file' >'$out'"
    [sed]="sed 's/</\\&lt;/g' '$file' >'$work/sed-$name.html'"
  )
  order=(tintweb sed)
  # The other highlighters take a second or more a megabyte: the small corpus only.
  if [ "$name" = 2mb ]; then
    if command -v source-highlight >/dev/null; then
      commands[source-highlight]="source-highlight -s $lang -f html -i '$file' -o '$work/sh-$name.html'"
      order+=(source-highlight)
    fi
    if command -v highlight >/dev/null; then
      commands[highlight]="highlight -S $lang -O html -i '$file' -o '$work/hl-$name.html'"
      order+=(highlight)
    fi
    if command -v pygmentize >/dev/null; then
      commands[pygmentize]="pygmentize -l $lang -f html -o '$work/py-$name.html' '$file'"
      order+=(pygmentize)
    fi
  fi
  # The other formats on the 20 MB corpus: the same colouring, another writer.
  if [ "$name" = 20mb ]; then
    for format in html ansi latex rtf; do
      commands[tintweb-$format]="'$bin/tintweb' --no-config -f $format '$file' >'$work/$format-$name.out'"
      order+=("tintweb-$format")
    done
  fi
  for tool in "${order[@]}"; do
    r=$runs
    case $tool in tintweb|sed) ;; *) r=3 ;; esac
    [ "$name" = 2mb ] || r=3
    t=$(runs=$r; seconds "${commands[$tool]}")
    kb=$(peak "${commands[$tool]}")
    echo "$name $tool $size $t $kb" >>"$results"
    python3 - "$tool" "$name" "$size" "$t" "$kb" <<'EOF'
import sys
tool, name, size, t, kb = sys.argv[1], sys.argv[2], int(sys.argv[3]), float(sys.argv[4]), sys.argv[5]
mb = size / 1e6
peak = int(kb) / 1024 if kb else float("nan")
target = 1.5 * size / 2**20 + 16
print(f"{tool:<16} {name:<6} {mb:8.2f} {t:10.3f} {mb / t:9.1f} {peak:12.1f} {target:12.1f}")
EOF
  done
  unset commands
done
# The targets, each a ratio of this run: tintweb at most 2.5 times the time of
# sed on the 2 MB corpus, highlight at least 40 times tintweb's time, peak
# memory under 1.5 times the file plus 16 MB on the large corpora.
python3 - "$results" <<'EOF'
import sys
rows = [line.split() for line in open(sys.argv[1])]
def verdict(ok): return "met" if ok else "NOT met"
def row(name, tool):
    for r in rows:
        if r[0] == name and r[1] == tool:
            return int(r[2]), float(r[3]), int(r[4]) if len(r) > 4 else 0
    return None
print()
mine, sed, hl = row("2mb", "tintweb"), row("2mb", "sed"), row("2mb", "highlight")
if mine and sed:
    ratio = mine[1] / sed[1]
    print(f"2mb: tintweb {ratio:.2f} times the time of sed, target at most 2.5: {verdict(ratio <= 2.5)}")
if mine and hl:
    ratio = hl[1] / mine[1]
    print(f"2mb: highlight {ratio:.1f} times the time of tintweb, target at least 40: {verdict(ratio >= 40)}")
for name in ("20mb", "50mb"):
    r = row(name, "tintweb")
    if r:
        size, _, kb = r
        peak, limit = kb / 1024, 1.5 * size / 2**20 + 16
        print(f"{name}: peak {peak:.1f} MB ({peak / (size / 2**20):.2f} times the file), "
              f"target under {limit:.1f} MB: {verdict(peak < limit)}")
EOF
echo "corpora and pages in $work"
