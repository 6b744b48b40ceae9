#!/usr/bin/env bash
# bench/tintweb/own.sh [BUILD_DIR]: tintweb's own share of a large file:
# reading the input, the line table, the writers of every format and the
# writing of the page, apart from the library's colouring.
#
# On the C corpus of about 2 MB (the *.h files of /usr/include in path
# order) it counts instructions with callgrind (repeatable on a loaded
# machine) for the classic page, -f html, -f html -n, -f ansi, -f latex and
# -f rtf, and prints the whole run and tintweb's own part, each per input
# byte. The own part is the inclusive count of the functions of the tool
# that do that work (listed in OWN below), so the engine, the base's
# loading and the process start-up are left out. Then it times the classic
# page, html and ansi on the 2 MB and 20 MB corpora against
# sed 's/</\&lt;/g' with hyperfine.
#
# With BEFORE=DIR (a bin/ directory of another build) it also checks that
# both builds write the same bytes in every format, on both corpora and on
# up to FILES (default 1000) text files of the machine under /usr/include
# and /usr/share (those another build gives a page of); a difference fails.
#
# BUILD_DIR (default: build) holds a Release build: bin/ with tintweb, the
# library and ColorSet.Hrc side by side. Environment: RUNS (hyperfine runs,
# default 5), WORK (scratch directory, default a new one under /tmp).
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=corpus.sh
. "$here/corpus.sh"
bench_start own "${1:-}" hyperfine python3
runs=${RUNS:-5}

c2=$(corpus corpus-c2 2000000 /usr/include c)
c20=$(corpus corpus-c20 20000000 /usr/include c)
formats=("" "-f html" "-f html -n" "-f ansi --color always" "-f latex" "-f rtf")

# The functions of the tool whose inclusive counts make its own part: the
# read and the line table, the writers (made, fed, finished), the line
# source the engine calls, and the last write.
OWN='toolcommon::ReadTextFile|tintweb::New[A-Za-z]*Writer|tintweb::.*Writer::(Lines|Finish)\(|tintweb::PageOutput::Finish|toolcommon::GetLine'

if [ -n "${BEFORE:-}" ]; then
  before=$(cd "$BEFORE" && pwd)
  list=$work/real-files.txt
  find /usr/include /usr/share -type f -size -256k \( -name '*.[ch]' -o -name '*.py' -o -name '*.sh' -o -name '*.pl' \
    -o -name '*.xml' -o -name '*.html' -o -name '*.css' -o -name '*.js' -o -name '*.conf' -o -name '*.txt' \
    -o -name '*.hpp' -o -name '*.el' -o -name '*.rb' -o -name '*.tcl' -o -name '*.mk' -o -name '*.md' \) 2>/dev/null |
    LC_ALL=C sort | awk -v n="${FILES:-1000}" 'NR % 7 == 0 && ++taken <= n' >"$list"
  differ=0 compared=0
  while IFS= read -r file; do
    for format in "${formats[@]}"; do
      # shellcheck disable=SC2086
      "$before/tintweb" --no-config $format "$file" >"$work/a.out" 2>/dev/null || continue
      # shellcheck disable=SC2086
      "$bin/tintweb" --no-config $format "$file" >"$work/b.out" 2>/dev/null || true
      compared=$((compared + 1))
      cmp -s "$work/a.out" "$work/b.out" || { echo "own.sh: differs: tintweb $format $file" >&2; differ=$((differ + 1)); }
    done
  done < <(printf '%s\n' "$c2" "$c20"; cat "$list")
  echo "pages compared with $before: $compared, differing: $differ"
  [ "$differ" = 0 ] || exit 1
fi

if command -v valgrind >/dev/null && command -v callgrind_annotate >/dev/null; then
  size=$(stat -c %s "$c2")
  printf '%-24s %12s %10s %12s %10s\n' "2 MB C" "all Ir" "a byte" "own Ir" "a byte"
  for format in "${formats[@]}"; do
    out=$work/callgrind.out
    # shellcheck disable=SC2086
    valgrind --tool=callgrind --callgrind-out-file="$out" "$bin/tintweb" --no-config $format "$c2" >/dev/null 2>"$work/cg.log"
    callgrind_annotate --inclusive=yes --threshold=100 "$out" >"$work/cg.txt" 2>/dev/null
    python3 - "$work/cg.txt" "$size" "${format:-page}" "$OWN" <<'EOF'
import re, sys
text, size, label, own = open(sys.argv[1]).read(), int(sys.argv[2]), sys.argv[3], re.compile(sys.argv[4])
count = lambda line: int(line.split()[0].replace(",", ""))
lines = text.splitlines()
total = next(count(l) for l in lines if "PROGRAM TOTALS" in l)
part = sum(count(l) for l in lines if re.match(r"\s*[\d,]+ ", l) and "[" in l and "tintweb]" in l
           and own.search(l.split(":", 1)[1]))
print(f"{label:<24} {total / 1e6:11.1f}M {total / size:10.1f} {part / 1e6:11.1f}M {part / size:10.1f}")
EOF
  done
fi

printf '\n%-8s %-24s %10s %10s\n' corpus command "time s" "x sed"
for file in "$c2" "$c20"; do
  name=$(basename "$file" .c)
  sed_time=$(seconds "sed 's/</\\&lt;/g' '$file' >'$work/sed.html'")
  for format in "" "-f html" "-f ansi --color always"; do
    t=$(seconds "'$bin/tintweb' --no-config $format '$file' >'$work/page.out'")
    python3 -c 'import sys; print(f"{sys.argv[1]:<8} {sys.argv[2]:<24} {float(sys.argv[3]):10.4f} {float(sys.argv[3]) / float(sys.argv[4]):10.2f}")' \
      "$name" "${format:-page}" "$t" "$sed_time"
  done
  printf '%-8s %-24s %10.4f\n' "$name" sed "$sed_time"
done
echo "corpora and pages in $work"
