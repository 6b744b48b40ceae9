#!/bin/sh
# deb_test.sh BUILD SOURCE: builds the .deb of the build with cpack into a
# scratch directory, runs lintian on it (an error fails, warnings are shown),
# unpacks it into a scratch root with dpkg -x and runs the tools, a page and
# the manual pages from there, away from the build tree. Prints "FAIL: ..."
# for each fault.
set -u
build=$1
source=$2
scratch=$(mktemp -d "${TMPDIR:-/tmp}/tintrel-deb.XXXXXX")
trap '[ -n "${KEEP:-}" ] || rm -rf "$scratch"' EXIT
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

version=$(sed -n 's/^project(Tintrel VERSION \([0-9.]*\).*/\1/p' "$source/CMakeLists.txt")
deb=$scratch/packages/tintrel_${version}_$(dpkg --print-architecture).deb
(cd "$build" && cpack -G DEB -B "$scratch/packages") >"$scratch/cpack.log" 2>&1 || { cat "$scratch/cpack.log"; fail "cpack -G DEB"; }
[ -f "$deb" ] || { ls "$scratch/packages"; fail "no $deb"; exit 1; }

# The control fields: dependencies found by dpkg-shlibdeps.
depends=$(dpkg-deb -f "$deb" Depends)
case $depends in
  *libc6*libstdc++6*) ;;
  *) fail "Depends: $depends" ;;
esac
[ "$(dpkg-deb -f "$deb" Package)" = tintrel ] || fail "Package: $(dpkg-deb -f "$deb" Package)"

# lintian: errors fail; the warnings kept are printed for the log.
if command -v lintian >/dev/null; then
  lintian "$deb" >"$scratch/lintian.log" 2>&1
  grep '^W:' "$scratch/lintian.log"
  if grep -q '^E:' "$scratch/lintian.log"; then grep '^E:' "$scratch/lintian.log"; fail "lintian reports errors"; fi
else
  fail "lintian is not installed"
fi

root=$scratch/root
dpkg -x "$deb" "$root" || fail "dpkg -x"
for f in usr/bin/tintweb usr/bin/tintshow usr/bin/tinthost usr/lib/libtintrel.so usr/include/tintrel.h \
         usr/share/tintrel/ColorSet.Hrc usr/share/man/man1/tintweb.1.gz usr/share/man/man1/tintshow.1.gz \
         usr/lib/pkgconfig/tintrel.pc usr/lib/cmake/Tintrel/TintrelConfig.cmake \
         usr/share/doc/tintrel/copyright usr/share/doc/tintrel/changelog.gz; do
  [ -f "$root/$f" ] || fail "the package lacks /$f"
done
[ -n "$(ls "$root/usr/share/tintrel/parts")" ] || fail "the package lacks the base's parts"
[ "$(PKG_CONFIG_PATH=$root/usr/lib/pkgconfig pkg-config --variable=library tintrel)" = /usr/lib/libtintrel.so ] ||
  fail "tintrel.pc does not name /usr/lib/libtintrel.so"

# The tools from the unpacked root, with an empty settings store: they find
# the library and the base of their own prefix.
export TINTREL_REGISTRY=$scratch/registry.reg
"$root/usr/bin/tintweb" --version >"$scratch/version" 2>&1 || fail "tintweb --version"
grep -qx "library: $root/usr/lib/libtintrel.so" "$scratch/version" || { cat "$scratch/version"; fail "tintweb uses another library"; }
grep -qx "syntax base: $root/usr/share/tintrel/ColorSet.Hrc" "$scratch/version" || fail "tintweb uses another base"
sample=$source/samples/wordcount.c
"$root/usr/bin/tintweb" "$sample" >"$scratch/page.html" 2>"$scratch/page.err" || { cat "$scratch/page.err"; fail "tintweb FILE"; }
TINTREL_REGISTRY=$scratch/build-registry.reg "$build/bin/tintweb" "$sample" >"$scratch/build-page.html" 2>/dev/null
cmp -s "$scratch/page.html" "$scratch/build-page.html" || fail "the installed tintweb writes another page than the build's"
grep -q '<font color=' "$scratch/page.html" || fail "the page has no colours"
for page in tintweb tintshow; do
  man -l "$root/usr/share/man/man1/$page.1.gz" >"$scratch/$page.txt" 2>"$scratch/$page.err" || fail "man -l $page.1.gz"
  [ -s "$scratch/$page.err" ] && { cat "$scratch/$page.err"; fail "man -l $page.1.gz warns"; }
  grep -q "^NAME" "$scratch/$page.txt" && grep -q "$page" "$scratch/$page.txt" || fail "man -l $page.1.gz shows no page"
done
[ $failures -eq 0 ] && echo "deb: $(basename "$deb") builds, passes lintian and runs unpacked"
exit $failures
