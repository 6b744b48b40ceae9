# bench/tintweb/corpus.sh: sourced by the scripts here. bench_start does
# their common start; corpus makes a test file from the headers of the
# machine, seconds times a command; both use the caller's work (scratch
# directory) and runs (hyperfine runs).

# bench_start NAME BUILD_DIR TOOL...: sets build and bin (BUILD_DIR, default
# the tree's build/, holds bin/tintweb) and work (WORK, default a new
# directory under /tmp), stops unless every TOOL is installed and
# bin/tintweb exists, and gives tintweb an empty settings store in work.
bench_start() {
  local name=$1 tool
  build=$(cd "${2:-$here/../../build}" && pwd)
  bin=$build/bin
  work=${WORK:-$(mktemp -d "/tmp/tintweb-$name.XXXXXX")}
  mkdir -p "$work"
  shift 2
  for tool in "$@"; do
    command -v "$tool" >/dev/null || { echo "$name.sh: $tool is not installed" >&2; exit 1; }
  done
  [ -x "$bin/tintweb" ] || { echo "$name.sh: no tintweb in $bin" >&2; exit 1; }
  export TINTREL_REGISTRY=$work/registry.reg
  rm -f "$TINTREL_REGISTRY"
}

# corpus NAME BYTES DIR EXT: the headers under DIR in a fixed order (for C the
# *.h files, for C++ every file; for py the *.py files), repeated as needed,
# cut at BYTES.
corpus() {
  local file=$work/$1.$4 bytes=$2 dir=$3
  if [ ! -f "$file" ]; then
    local list=$work/$1.list
    local names=(-name '*.h')
    [ "$4" = c ] || names=(-name '*')
    [ "$4" = py ] && names=(-name '*.py')
    find "$dir" -type f -size -512k "${names[@]}" -print0 | LC_ALL=C sort -z >"$list"
    : >"$file"
    while [ "$(stat -c %s "$file")" -lt "$bytes" ]; do
      xargs -0 cat <"$list" 2>/dev/null >>"$file" || true
    done
    truncate -s "$bytes" "$file"
  fi
  echo "$file"
}

# seconds COMMAND: mean wall time over the runs, from hyperfine.
seconds() {
  local json=$work/hyperfine.json
  hyperfine --style none --warmup 1 --runs "$runs" --export-json "$json" "$1" >/dev/null 2>&1 ||
    { echo "${0##*/}: failed: $1" >&2; echo "nan"; return; }
  python3 -c 'import json,sys; print(json.load(open(sys.argv[1]))["results"][0]["mean"])' "$json"
}
