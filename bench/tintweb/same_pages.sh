#!/usr/bin/env bash
# bench/tintweb/same_pages.sh [BUILD_DIR]: pages on threads are the pages of
# one thread, byte for byte, on real files of the machine.
#
# Takes up to FILES (default 1000) text files under /usr/include, /usr/share,
# /usr/lib/python3* and /etc (regular, readable, under 1 MB, no zero byte in
# their head; in path order, spread over the whole list), writes their pages
# with -d on one thread, then at --threads 2, 4 and 8 through the threaded
# path even for small files (every file of 1 line or more, chunks of CHUNK
# lines, default 16, so that most files are cut several times), and in the
# html format the same way, and compares the trees. Takes a minute or two;
# not part of the test suite. Prints the files and chunks checked, and every
# page that differs (exit 1 then).
#
# BUILD_DIR (default: build) holds bin/ with tintweb, the library and
# ColorSet.Hrc. WORK: scratch directory (default a new one under /tmp).
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=corpus.sh
. "$here/corpus.sh"
bench_start same_pages "${1:-}"
files=${FILES:-1000}
chunk=${CHUNK:-16}

# Candidates in path order, then every k-th of them so that all trees count.
find /usr/include /usr/share /usr/lib/python3* /etc -type f -readable -size -1024k -size +0 2>/dev/null |
  LC_ALL=C sort >"$work/all"
python3 - "$work/all" "$files" >"$work/list" <<'PY'
import sys
names = [n.rstrip("\n") for n in open(sys.argv[1], encoding="utf-8", errors="surrogateescape")]
want = int(sys.argv[2])
picked = []
step = max(1, len(names) // (want * 3))
for name in names[::step]:
    try:
        with open(name, "rb") as f:
            head = f.read(8192)
    except OSError:
        continue
    if b"\0" in head or not head:
        continue
    picked.append(name)
    if len(picked) >= want:
        break
for name in picked:
    sys.stdout.write(name + "\n")
PY
count=$(wc -l <"$work/list")
lines=$(xargs -d '\n' cat <"$work/list" 2>/dev/null | wc -l)
echo "files: $count ($lines lines); chunks of $chunk lines"

status=0
for format in page html; do
  rm -rf "$work/one-$format"
  xargs -d '\n' -a "$work/list" "$bin/tintweb" -f "$format" -d "$work/one-$format" --threads 1 2>"$work/one-$format.err" ||
    true
  for n in 2 4 8; do
    out=$work/t$n-$format
    rm -rf "$out"
    xargs -d '\n' -a "$work/list" "$bin/tintweb" -f "$format" -d "$out" --threads "$n" --threads-from 1 \
      --thread-chunk "$chunk" 2>"$out.err" || true
    if diff -rq "$work/one-$format" "$out" >"$out.diff"; then
      echo "$format --threads $n: $(find "$out" -type f | wc -l) pages, all the same"
    else
      echo "$format --threads $n: pages differ:"
      head -20 "$out.diff"
      status=1
    fi
    cmp -s "$work/one-$format.err" "$out.err" || { echo "$format --threads $n: other messages"; status=1; }
  done
done
echo "pages in $work"
exit $status
