#!/usr/bin/env bash
# bench/tintweb/startup.sh [BUILD_DIR]: the start-up of tintweb on a 30-byte
# C file and a 30-byte Python file against `tintweb --version` (the start-up
# without the library and the base), measured in one hyperfine run so that
# the load of the machine weighs on all of them alike. Prints each mean and
# the ratios to --version against the target of 1.8, with the page written
# to a memory file system and to WORK's own.
#
# BUILD_DIR (default: build) holds a Release build with bin/tintweb beside
# the library and ColorSet.Hrc. Environment: RUNS (hyperfine runs, default
# 300), WORK (scratch directory, default a new one under /tmp). The base's
# cache lives in WORK/cache (the first runs write it); TINTREL_NO_CACHE=1
# measures the load from the files. Where perf and valgrind are installed,
# the page faults and instructions of one run on the C file follow.
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=corpus.sh
. "$here/corpus.sh"
bench_start startup "${1:-}" hyperfine python3
runs=${RUNS:-300}
export TINTREL_CACHE_DIR=$work/cache

printf 'int main(void) {\n return 0;\n}\n' >"$work/tiny.c"       # 30 bytes
printf 'def f(x):\n    return x + 1\n\n' >"$work/tiny.py"        # 30 bytes
for file in "$work/tiny.c" "$work/tiny.py"; do
  if ! "$bin/tintweb" "$file" -o "$work/out.html" 2>"$work/err"; then
    echo "startup.sh: tintweb failed on $file: $(cat "$work/err")" >&2
    exit 1
  fi
done

# The page goes to a file on a memory file system (/dev/shm, where there is
# one) for the start-up figures, and also to WORK's own file system: there
# the atomic replace of an existing page costs what that file system makes
# a rename over a file cost (on ext4 it writes the new file's blocks first),
# which is the page's safety, not the start-up.
shm=$work
if [ -d /dev/shm ] && [ -w /dev/shm ]; then
  shm=$(mktemp -d /dev/shm/tintweb-startup.XXXXXX)
  trap 'rm -rf "$shm"' EXIT
fi
json=$work/hyperfine.json
hyperfine -N --style none --warmup 30 --runs "$runs" --export-json "$json" \
  "'$bin/tintweb' --version" \
  "'$bin/tintweb' '$work/tiny.c' -o '$shm/out.html'" \
  "'$bin/tintweb' '$work/tiny.py' -o '$shm/out.html'" \
  "'$bin/tintweb' '$work/tiny.c' -o '$work/out.html'" \
  "'$bin/tintweb' '$work/tiny.py' -o '$work/out.html'" >/dev/null 2>&1
python3 - "$json" "$shm" "$work" <<'PY'
import json, sys
results = json.load(open(sys.argv[1]))["results"]
version = results[0]["mean"] * 1000
print(f"tintweb --version: mean {version:.2f} ms")
labels = ("30-byte C file", "30-byte Python file")
for place, rows in ((sys.argv[2], results[1:3]), (sys.argv[3], results[3:5])):
    print(f"page written under {place}:")
    for label, result in zip(labels, rows):
        mean = result["mean"] * 1000
        ratio = mean / version
        verdict = "met" if ratio <= 1.8 else "NOT met"
        print(f"  tintweb on a {label}: mean {mean:.2f} ms, {ratio:.2f}x --version; target 1.8x: {verdict}")
PY
c_run=("$bin/tintweb" "$work/tiny.c" -o "$work/out.html")
if command -v perf >/dev/null; then
  faults=$(perf stat -x, -e page-faults -r 20 "${c_run[@]}" 2>&1 >/dev/null | awk -F, '/page-faults/ { print $1 }')
  version_faults=$(perf stat -x, -e page-faults -r 20 "$bin/tintweb" --version 2>&1 >/dev/null |
                   awk -F, '/page-faults/ { print $1 }')
  echo "page faults: 30-byte C file ${faults:-?}, --version ${version_faults:-?}"
fi
if command -v valgrind >/dev/null; then
  count() { valgrind --tool=callgrind --callgrind-out-file=/dev/null "$@" 2>&1 >/dev/null |
            awk '/Collected/ { print $NF }'; }
  echo "instructions: 30-byte C file $(count "${c_run[@]}"), --version $(count "$bin/tintweb" --version)"
fi
