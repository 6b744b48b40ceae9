#!/usr/bin/env bash
# bench/tintweb/memory.sh [BUILD_DIR]: tintweb's peak memory on C corpora
# of 20 MB and 50 MB and a C++ corpus of 50 MB (headers of /usr/include
# and /usr/include/c++ in path order), against the target of 1.5 times the
# file plus 16 MB. Each corpus runs twice: as tintweb runs (windows of
# lines, the file mapped) and with --window-lines 0 (one parse of the whole
# file, every line's spans held at once), with the time of each.
#
# BUILD_DIR (default: build) holds bin/tintweb beside the library and
# ColorSet.Hrc. WORK: scratch directory (default a new one under /tmp).
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
build=$(cd "${1:-$here/../../build}" && pwd)
bin=$build/bin
work=${WORK:-$(mktemp -d /tmp/tintweb-memory.XXXXXX)}
mkdir -p "$work"
[ -x /usr/bin/time ] || { echo "memory.sh: /usr/bin/time is not installed (Debian package time)" >&2; exit 1; }
[ -x "$bin/tintweb" ] || { echo "memory.sh: no tintweb in $bin" >&2; exit 1; }
export TINTREL_REGISTRY=$work/registry.reg
rm -f "$TINTREL_REGISTRY"

# corpus FILE BYTES DIR PATTERN: whole files of DIR in path order, over
# again until BYTES are reached.
corpus() {
  local file=$1 bytes=$2
  [ -f "$file" ] && return
  find "$3" -type f -name "$4" -size -512k | LC_ALL=C sort >"$work/list"
  : >"$file"
  while [ "$(stat -c %s "$file")" -lt "$bytes" ]; do
    xargs -a "$work/list" -d '\n' cat >>"$file" 2>/dev/null || true
  done
  truncate -s "$bytes" "$file"
}

corpus "$work/c-20mb.c" 20000000 /usr/include '*.h'
corpus "$work/c-50mb.c" 50000000 /usr/include '*.h'
corpus "$work/cpp-50mb.cpp" 50000000 /usr/include/c++ '*'

printf '%-14s %-12s %8s %10s %12s %8s\n' corpus run "size MB" "peak MB" "target MB" "time s"
for file in "$work/c-20mb.c" "$work/c-50mb.c" "$work/cpp-50mb.cpp"; do
  size=$(stat -c %s "$file")
  for run in windows whole; do
    args=()
    [ "$run" = whole ] && args=(--window-lines 0)
    /usr/bin/time -f '%M %e' -o "$work/time" "$bin/tintweb" "${args[@]}" "$file" >"$work/page.html"
    read -r kb seconds <"$work/time"
    python3 -c 'import sys
size, kb, t = int(sys.argv[3]), int(sys.argv[4]), float(sys.argv[5])
target = 1.5 * size / 2**20 + 16
print("%-14s %-12s %8.1f %10.1f %12.1f %8.2f %s" % (sys.argv[1], sys.argv[2], size / 1e6, kb / 1024, target, t,
      "met" if kb / 1024 <= target else "NOT met"))' "$(basename "$file")" "$run" "$size" "$kb" "$seconds"
  done
done
echo "corpora in $work"
