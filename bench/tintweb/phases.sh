#!/usr/bin/env bash
# bench/tintweb/phases.sh [BUILD_DIR]: where a large file's wall time goes.
#
# On the C corpora of about 2 MB and 20 MB (see corpus.sh) it runs the
# classic page at each thread count RUNS times with the hidden
# --phase-times and prints the median of each step's time since main
# began: base-loaded (library bound, base loaded), text-read (the text
# read, split into lines and its type chosen), first-chunk (the first chunk
# of lines handed to the writer, on threads only), coloured (every line
# coloured and formatted, most of the page written), page-written (the rest
# written and flushed) and released. Beside them: the whole run's mean wall
# time from hyperfine (which adds the process start and exit to main's
# time) and sed 's/</\&lt;/g' on the same file. The page goes to a file in
# the scratch directory, as own.sh's does.
#
# BUILD_DIR (default: build) holds a Release build with bin/tintweb.
# Environment: RUNS (default 9), WORK (scratch directory, default a new
# one under /tmp), THREADS (the counts, default "1 2 4 8").
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=corpus.sh
. "$here/corpus.sh"
bench_start phases "${1:-}" hyperfine python3
runs=${RUNS:-9}
counts=${THREADS:-1 2 4 8}

c2=$(corpus corpus-c2 2000000 /usr/include c)
c20=$(corpus corpus-c20 20000000 /usr/include c)
"$bin/tintweb" --no-config "$c2" >/dev/null  # the base's cache made

printf '%-8s %-7s %8s %8s %8s %8s %8s %8s %9s %8s\n' corpus threads base text first colour written released "wall ms" "sed ms"
for file in "$c2" "$c20"; do
  name=$(basename "$file" .c)
  sed_ms=$(python3 -c 'import sys; print(float(sys.argv[1]) * 1000)' "$(seconds "sed 's/</\\&lt;/g' '$file' >'$work/sed.html'")")
  for n in $counts; do
    : >"$work/phases.txt"
    for _ in $(seq "$runs"); do
      "$bin/tintweb" --no-config --phase-times --threads "$n" "$file" 2>>"$work/phases.txt" >"$work/page.out"
    done
    wall_ms=$(python3 -c 'import sys; print(float(sys.argv[1]) * 1000)' \
      "$(seconds "'$bin/tintweb' --no-config --threads $n '$file' >'$work/page.out'")")
    python3 - "$work/phases.txt" "$name" "$n" "$wall_ms" "$sed_ms" <<'PY'
import statistics, sys
steps = ["base-loaded", "text-read", "first-chunk", "coloured", "page-written", "released"]
seen = {step: [] for step in steps}
for line in open(sys.argv[1]):
    words = line.split(":", 2)[-1].split()
    for step, value in zip(words[::2], words[1::2]):
        if step in seen:
            seen[step].append(float(value))
cells = ["%8.2f" % statistics.median(seen[s]) if seen[s] else "%8s" % "-" for s in steps]
print("%-8s %-7s %s %9.2f %8.2f" % (sys.argv[2], sys.argv[3], " ".join(cells), float(sys.argv[4]), float(sys.argv[5])))
PY
  done
done
