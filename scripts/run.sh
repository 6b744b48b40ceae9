#!/usr/bin/env bash
# Builds Tintrel natively and writes the modern HTML page (-f html -n: line
# numbers, a small style sheet) of a file (by default the shipped sample
# samples/wordcount.c) with the shipped syntax base. "tintweb FILE" without
# options writes the classic page instead.
#   bash scripts/run.sh [FILE]   ->   out/<name>.html
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
file=${1:-$root/samples/wordcount.c}
[ -f "$file" ] || { echo "run.sh: no such file: $file" >&2; exit 2; }
file=$(cd "$(dirname "$file")" && pwd)/$(basename "$file")
build=${BUILD_DIR:-$root/build}
bash "$root/scripts/packages.sh" cmake g++ libcli11-dev
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$build" -j "$(nproc 2>/dev/null || echo 2)" --target tintrel tintweb tintrel_syntax >/dev/null
mkdir -p "$root/out"
page=$root/out/$(basename "$file").html
"$build/bin/tintweb" --no-config -f html -n "$file" > "$page"
echo "page written: $page"
