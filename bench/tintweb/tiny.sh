#!/usr/bin/env bash
# bench/tintweb/tiny.sh [BUILD_DIR]: the start-up of tintweb, end to end, on
# a 30-byte C file: finding and loading the library, loading the whole
# shipped syntax base, colouring two lines and writing the page. Prints the
# mean and the fastest of the hyperfine runs against the target of 10 ms,
# and, when valgrind is installed, the instructions one run takes (steady
# where times on a busy machine are not; compare it between builds).
#
# BUILD_DIR (default: build) holds a Release build with bin/tintweb beside
# the library and ColorSet.Hrc. Environment: RUNS (hyperfine runs, default
# 200), WORK (scratch directory, default a new one under /tmp).
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
build=$(cd "${1:-$here/../../build}" && pwd)
bin=$build/bin
runs=${RUNS:-200}
work=${WORK:-$(mktemp -d /tmp/tintweb-tiny.XXXXXX)}
mkdir -p "$work"

for need in hyperfine python3; do
  command -v "$need" >/dev/null || { echo "tiny.sh: $need is not installed" >&2; exit 1; }
done
[ -x "$bin/tintweb" ] || { echo "tiny.sh: no tintweb in $bin" >&2; exit 1; }
[ -f "$bin/ColorSet.Hrc" ] || { echo "tiny.sh: no syntax base $bin/ColorSet.Hrc" >&2; exit 1; }

# An empty store: tintweb takes the library and the base beside itself.
export TINTREL_REGISTRY=$work/registry.reg
rm -f "$TINTREL_REGISTRY"

file=$work/tiny.c
printf 'int main(void) {\n return 0;\n}\n' >"$file"  # 30 bytes
out=$work/tiny.html
if ! "$bin/tintweb" "$file" >"$out" 2>"$work/err"; then
  echo "tiny.sh: tintweb failed: $(cat "$work/err")" >&2
  exit 1
fi

json=$work/hyperfine.json
hyperfine -N --style none --warmup 20 --runs "$runs" --export-json "$json" \
  "'$bin/tintweb' '$file' -o '$out'" >/dev/null 2>&1
python3 - "$json" "$(stat -c %s "$file")" <<'EOF'
import json, sys
result = json.load(open(sys.argv[1]))["results"][0]
mean, fastest = result["mean"] * 1000, result["min"] * 1000
verdict = "met" if mean < 10 else "NOT met"
print(f"tintweb on a {sys.argv[2]}-byte file: mean {mean:.2f} ms, fastest {fastest:.2f} ms, "
      f"user {result['user'] * 1000:.2f} ms, system {result['system'] * 1000:.2f} ms; "
      f"target under 10 ms: {verdict}")
EOF

if command -v valgrind >/dev/null; then
  valgrind --tool=callgrind --callgrind-out-file="$work/callgrind.out" \
    "$bin/tintweb" "$file" -o "$out" 2>"$work/callgrind.txt" >/dev/null
  sed -n 's/.*Collected : */instructions: /p' "$work/callgrind.txt"
fi
