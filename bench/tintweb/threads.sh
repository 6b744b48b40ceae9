#!/usr/bin/env bash
# bench/tintweb/threads.sh [BUILD_DIR]: one large file on many threads, and
# the work of one thread per input byte.
#
# On C corpora of 2 MB and 20 MB (the *.h files of /usr/include in path
# order), C++ ones (/usr/include/c++) and Python ones (the *.py files of
# /usr/lib/python3*) of the same sizes, it prints tintweb's mean time at
# --threads 1, 2, 4 and 8 against sed 's/</\&lt;/g' on the same file, and
# its peak memory (with /usr/bin/time), and checks that every thread count
# writes the page of one thread byte for byte. With valgrind installed it then counts the
# instructions of one thread on the 2 MB C corpus (callgrind, repeatable on
# a loaded machine) and prints them per input byte. Every time is a ratio
# of this one run, since the machine is shared.
#
# BUILD_DIR (default: build) holds a Release build: bin/ with tintweb, the
# library and ColorSet.Hrc side by side. Environment: RUNS (hyperfine runs
# per command, default 5), WORK (scratch directory, default a new one under
# /tmp), THREADS (the counts, default "1 2 4 8").
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=corpus.sh
. "$here/corpus.sh"
bench_start threads "${1:-}" hyperfine python3
runs=${RUNS:-5}
counts=${THREADS:-1 2 4 8}

# row CORPUS LABEL BYTES SECONDS SED_SECONDS [PEAK_KB]: one line of the table.
row() {
  echo "${*:1:5}" >>"$work/rows.txt"
  python3 -c 'import sys; size, t, s = int(sys.argv[3]), float(sys.argv[4]), float(sys.argv[5]); peak = f"{int(sys.argv[6]) / 1024:8.1f}" if len(sys.argv) > 6 else ""; print(f"{sys.argv[1]:<8} {sys.argv[2]:<10} {t:10.3f} {size / 1e6 / t:10.1f} {t / s:12.2f} {peak}")' "$@"
}

# peak COMMAND...: the command's peak resident memory in KB (empty without
# /usr/bin/time).
peak() {
  [ -x /usr/bin/time ] || return 0
  /usr/bin/time -f '%M' -o "$work/peak" "$@" >/dev/null && cat "$work/peak"
}

rm -f "$work/rows.txt"
python=$(ls -d /usr/lib/python3.* 2>/dev/null | head -1)
rows="c2:2000000:/usr/include:c c20:20000000:/usr/include:c cpp2:2000000:/usr/include/c++:cpp"
rows+=" cpp20:20000000:/usr/include/c++:cpp"
[ -n "$python" ] && rows+=" py2:2000000:$python:py py20:20000000:$python:py"
printf '%-8s %-10s %10s %10s %12s %8s\n' corpus command "time s" "MB/s" "x sed" "peak MB"
for row in $rows; do
  IFS=: read -r name bytes dir ext <<<"$row"
  file=$(corpus "corpus-$name" "$bytes" "$dir" "$ext")
  "$bin/tintweb" --threads 1 "$file" >"$work/one-$name.html"
  sed_time=$(seconds "sed 's/</\\&lt;/g' '$file' >'$work/sed-$name.html'")
  for n in $counts; do
    out=$work/out-$name-$n.html
    "$bin/tintweb" --threads "$n" "$file" >"$out"
    cmp -s "$out" "$work/one-$name.html" || { echo "threads.sh: --threads $n differs from one thread on $name" >&2; exit 1; }
    t=$(seconds "'$bin/tintweb' --threads $n '$file' >'$out'")
    row "$name" "threads $n" "$bytes" "$t" "$sed_time" $(peak "$bin/tintweb" --threads "$n" "$file")
  done
  row "$name" sed "$bytes" "$sed_time" "$sed_time"
done

# The targets, each a ratio of this run: on the 2 MB C corpus the best
# thread count within 1.5 times sed's time, on the 20 MB one faster than
# sed, and one thread there at most 3 times sed's time.
python3 - "$work/rows.txt" <<'EOF'
import sys
ratio = {}
for r in (line.split() for line in open(sys.argv[1])):
    ratio[(r[0], " ".join(r[1:-3]))] = float(r[-2]) / float(r[-1])
def verdict(ok): return "met" if ok else "NOT met"
print()
for corpus, limit, what in (("c2", 1.5, "best thread count within 1.5x sed"),
                            ("c20", 1.0, "best thread count faster than sed")):
    counts = [v for (c, l), v in ratio.items() if c == corpus and l.startswith("threads")]
    if counts:
        print(f"{corpus}: {what}: {min(counts):.2f}x: {verdict(min(counts) <= limit)}")
one = ratio.get(("c20", "threads 1"))
if one is not None:
    print(f"c20: one thread at most 3x sed: {one:.2f}x: {verdict(one <= 3.0)}")
EOF

if command -v valgrind >/dev/null; then
  file=$work/corpus-c2.c
  valgrind --tool=callgrind --callgrind-out-file="$work/callgrind.out" "$bin/tintweb" --threads 1 "$file" \
    >"$work/callgrind.html" 2>"$work/callgrind.err"
  refs=$(sed -n 's/.*refs: *//p' "$work/callgrind.err" | tr -d ,)
  python3 -c 'import sys; r, b = int(sys.argv[1]), int(sys.argv[2]); print(f"\none thread, 2 MB C: {r} instructions, {r / b:.1f} per input byte")' \
    "$refs" "$(stat -c %s "$file")"
else
  echo "threads.sh: valgrind is not installed: no instruction count" >&2
fi
echo "corpora and pages in $work"
