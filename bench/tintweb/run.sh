#!/usr/bin/env bash
# bench/tintweb/run.sh [BUILD_DIR]: times tintweb end to end on C corpora of
# about 2 MB and 20 MB made from the headers in /usr/include, and, when they
# are installed, source-highlight, highlight and pygmentize on the same job
# (each writes HTML to a file). Prints MB/s, the ratio of each tool's time
# to tintweb's, and peak memory (from /usr/bin/time -v) against the target
# of 6 times the file's size plus 16 MB.
#
# BUILD_DIR (default: build) must hold a Release build: bin/ with tintweb,
# the library and ColorSet.Hrc side by side. The store is an empty file made
# here, so tintweb takes the library and syntax base beside itself.
# Environment: RUNS (hyperfine runs per command, default 10), WORK (scratch
# directory, default a new one under /tmp).
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
build=$(cd "${1:-$here/../../build}" && pwd)
bin=$build/bin
runs=${RUNS:-10}
work=${WORK:-$(mktemp -d /tmp/tintweb-bench.XXXXXX)}
mkdir -p "$work"

for need in hyperfine python3; do
  command -v "$need" >/dev/null || { echo "run.sh: $need is not installed" >&2; exit 1; }
done
[ -x /usr/bin/time ] || { echo "run.sh: /usr/bin/time is not installed (Debian package time)" >&2; exit 1; }
[ -x "$bin/tintweb" ] || { echo "run.sh: no tintweb in $bin" >&2; exit 1; }
[ -f "$bin/ColorSet.Hrc" ] || { echo "run.sh: no syntax base $bin/ColorSet.Hrc" >&2; exit 1; }

export TINTREL_REGISTRY=$work/registry.reg
rm -f "$TINTREL_REGISTRY"

# corpus NAME BYTES: whole headers in a fixed order until BYTES are reached.
corpus() {
  local file=$work/$1.c bytes=$2
  if [ ! -f "$file" ]; then
    find /usr/include -name '*.h' -type f -size -512k -print0 | LC_ALL=C sort -z |
      xargs -0 cat 2>/dev/null | head -c "$bytes" >"$file" || true
  fi
  echo "$file"
}

# seconds COMMAND: mean wall time over the runs, from hyperfine.
seconds() {
  local json=$work/hyperfine.json
  hyperfine --style none --warmup 1 --runs "$runs" --export-json "$json" "$1" >/dev/null 2>&1 ||
    { echo "run.sh: failed: $1" >&2; echo "nan"; return; }
  python3 -c 'import json,sys; print(json.load(open(sys.argv[1]))["results"][0]["mean"])' "$json"
}

# peak COMMAND: maximum resident set size in kB.
peak() {
  /usr/bin/time -v sh -c "$1" 2>&1 >/dev/null | sed -n 's/.*Maximum resident set size (kbytes): //p'
}

results=$work/results.txt
: >"$results"
printf '%-16s %8s %10s %9s %9s %12s %12s\n' tool "size MB" "time s" "MB/s" "ratio" "peak MB" "target MB"
for corpus_size in 2mb:2000000 20mb:20000000; do
  name=${corpus_size%%:*}
  file=$(corpus "corpus-$name" "${corpus_size##*:}")
  size=$(stat -c %s "$file")
  out=$work/out-$name.html
  # One run first: tintweb must succeed and write a coloured page.
  if ! "$bin/tintweb" "$file" >"$out" 2>"$work/err"; then
    echo "run.sh: tintweb failed: $(cat "$work/err")" >&2
    exit 1
  fi
  declare -A commands=(
    [tintweb]="'$bin/tintweb' '$file' >'$out'"
  )
  order=(tintweb)
  if command -v source-highlight >/dev/null; then
    commands[source-highlight]="source-highlight -s c -f html -i '$file' -o '$work/sh-$name.html'"
    order+=(source-highlight)
  fi
  if command -v highlight >/dev/null; then
    commands[highlight]="highlight -S c -O html -i '$file' -o '$work/hl-$name.html'"
    order+=(highlight)
  fi
  if command -v pygmentize >/dev/null; then
    commands[pygmentize]="pygmentize -l c -f html -o '$work/py-$name.html' '$file'"
    order+=(pygmentize)
  fi
  base=""
  for tool in "${order[@]}"; do
    # The slow tools get fewer runs on the large corpus.
    r=$runs
    if [ "$tool" != tintweb ] && [ "$name" = 20mb ]; then r=2; fi
    t=$(runs=$r; seconds "${commands[$tool]}")
    kb=$(peak "${commands[$tool]}")
    [ -z "$base" ] && base=$t
    echo "$name $tool $size $t $kb" >>"$results"
    python3 - "$tool" "$size" "$t" "$base" "$kb" <<'EOF'
import sys
tool, size, t, base, kb = sys.argv[1], int(sys.argv[2]), float(sys.argv[3]), float(sys.argv[4]), sys.argv[5]
mb = size / 1e6
peak = int(kb) / 1024 if kb else float("nan")
target = 6 * size / 2**20 + 16
print(f"{tool:<16} {mb:8.2f} {t:10.3f} {mb / t:9.1f} {t / base:9.1f} {peak:12.1f} {target:12.1f}")
EOF
  done
  unset commands
done
# The targets: 40 MB/s on the 2 MB corpus, 30 times the fastest other tool,
# peak memory under 6 times the file plus 16 MB.
python3 - "$results" <<'EOF'
import sys
rows = [line.split() for line in open(sys.argv[1])]
def verdict(ok): return "met" if ok else "NOT met"
for name in ("2mb", "20mb"):
    mine = [r for r in rows if r[0] == name and r[1] == "tintweb"]
    if not mine:
        continue
    _, _, size, t, kb = mine[0]
    size, t = int(size), float(t)
    peak, limit = int(kb) / 1024, 6 * size / 2**20 + 16
    print(f"{name}: peak {peak:.1f} MB, target under {limit:.1f} MB: {verdict(peak < limit)}")
    if name == "2mb":
        print(f"{name}: {size / 1e6 / t:.1f} MB/s, target 40 MB/s: {verdict(size / 1e6 / t >= 40)}")
        others = [float(r[3]) for r in rows if r[0] == name and r[1] != "tintweb"]
        if others:
            ratio = min(others) / t
            print(f"{name}: {ratio:.1f} times the fastest other tool, target 30: {verdict(ratio >= 30)}")
EOF
echo "corpora and pages in $work"
