#!/bin/sh
# man_test.sh BIN_DIR DOCS_DIR: the manual pages format without a warning
# at 80 columns and name every option: those tintweb --help lists, and
# tintshow's (its --help's once it has one, and always the ones below).
set -u
bin=$1
docs=$2
failed=0
err=$(mktemp)
trap 'rm -f "$err"' EXIT
check() {  # check PAGE OPTION...
  page=$1
  shift
  if ! text=$(MANWIDTH=80 man -l "$docs/$page" 2>"$err"); then
    echo "FAIL: man -l $page exits non-zero"; failed=1; return
  fi
  if [ -s "$err" ]; then
    echo "FAIL: man -l $page warns:"; cat "$err"; failed=1
  fi
  for option in "$@"; do
    # man hyphenates and may set a hyphen as U+2010; compare plain text.
    if ! printf '%s\n' "$text" | sed 's/\xe2\x80\x90/-/g' | grep -q -e "$option\\b"; then
      echo "FAIL: $page does not show $option"; failed=1
    fi
  done
  echo "$page: $# options shown"
}
options_of() {  # the long options a --help lists
  "$@" --help 2>/dev/null | grep -o -e '--[a-z][a-z-]*' | sort -u
}
check tintweb.1 $(options_of "$bin/tintweb")
check tintshow.1 --help --version --syntax --name --list --line-numbers --bytes --tabs \
  $(options_of "$bin/tintshow")
if [ $failed -eq 0 ]; then echo "2 passed, 0 failed"; else echo "some failed"; fi
exit $failed
