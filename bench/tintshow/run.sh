#!/usr/bin/env bash
# bench/tintshow/run.sh [BUILD_DIR]: tintshow's time to its first screen on a
# C corpus of about 50 MB made from the headers in /usr/include (and on one
# of 2 MB), on demand against a whole parse first, in one run (see
# first_screen.cpp); then the whole program in a terminal of 80 x 24 (a
# pseudo-terminal made by script(1), with q waiting in its input): start,
# first screen, q, end, timed by hyperfine when it is there. Target: the
# first screen of the 50 MB file in under 100 ms. Also the jump to the end
# (G), the lines before it on one thread and on threads. Environment: RUNS
# (default 5), WORK (scratch directory).
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
build=$(cd "${1:-$here/../../build}" && pwd)
runs=${RUNS:-5}
work=${WORK:-$(mktemp -d /tmp/tintshow-bench.XXXXXX)}
mkdir -p "$work"
[ -x "$build/bin/bench_tintshow" ] || { echo "run.sh: no bench_tintshow in $build/bin" >&2; exit 1; }
export TINTREL_REGISTRY=$work/registry.reg
rm -f "$TINTREL_REGISTRY"
for size in 2 50; do
  file=$work/corpus-$size.c
  if [ ! -f "$file" ]; then
    # Whole headers in a fixed order, repeated until the size is reached.
    find /usr/include -name '*.h' -type f -size -512k -print0 | LC_ALL=C sort -z |
      xargs -0 cat 2>/dev/null > "$work/headers.c" || true
    : > "$file"
    while [ "$(stat -c %s "$file")" -lt $((size * 1000000)) ]; do cat "$work/headers.c" >> "$file"; done
    truncate -s $((size * 1000000)) "$file"
  fi
  echo "== $size MB ($(wc -l < "$file") lines)"
  "$build/bin/bench_tintshow" "$file" "$runs"
  if command -v hyperfine > /dev/null && command -v script > /dev/null; then
    hyperfine --style basic --runs "$runs" --warmup 1 \
      "printf q | script -qfec 'stty cols 80 rows 24; $build/bin/tintshow $file' /dev/null > /dev/null" |
      sed -n 's/^ *Time (mean ± σ): */whole program to q, in a terminal  /p'
  fi
done
