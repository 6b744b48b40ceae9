#!/bin/sh
# install_test.sh BUILD SOURCE: installs the build into a scratch prefix, then
# builds samples/client.c against it twice, as a user would (pkg-config; a
# CMake project with find_package), and runs each build: both must print what
# the client built with the tree prints. Prints "FAIL: ..." for each fault.
set -u
build=$1
source=$2
scratch=$(mktemp -d "${TMPDIR:-/tmp}/tintrel-install.XXXXXX")
trap '[ -n "${KEEP:-}" ] || rm -rf "$scratch"' EXIT
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

prefix=$scratch/prefix
cmake --install "$build" --prefix "$prefix" >"$scratch/install.log" 2>&1 || { cat "$scratch/install.log"; fail "cmake --install"; exit 1; }

sample=$source/samples/wordcount.c
"$build/bin/client" "$build/bin/libtintrel.so" "$build/bin/ColorSet.Hrc" "$sample" >"$scratch/expected" ||
  fail "the client of the tree"
[ "$(wc -l <"$scratch/expected")" -gt 100 ] || fail "the client of the tree prints too few spans"

# pkg-config: the header's directory, the library and the base as full paths.
export PKG_CONFIG_PATH="$prefix/lib/pkgconfig"
[ "$(pkg-config --cflags tintrel | sed "s/ *$//")" = "-I$prefix/include" ] || fail "cflags: $(pkg-config --cflags tintrel)"
library=$(pkg-config --variable=library tintrel)
base=$(pkg-config --variable=base tintrel)
[ "$library" = "$prefix/lib/libtintrel.so" ] && [ -f "$library" ] || fail "library variable: $library"
[ "$base" = "$prefix/share/tintrel/ColorSet.Hrc" ] && [ -f "$base" ] || fail "base variable: $base"
[ "$(pkg-config --modversion tintrel)" = "$(sed -n 's/^project(Tintrel VERSION \([0-9.]*\).*/\1/p' "$source/CMakeLists.txt")" ] ||
  fail "version: $(pkg-config --modversion tintrel)"
if grep -rqF "$build" "$prefix/lib/pkgconfig" "$prefix/lib/cmake"; then fail "the installed package files name the build tree"; fi

cc "$source/samples/client.c" $(pkg-config --cflags --libs tintrel) -o "$scratch/client-pc" || fail "cc with pkg-config"
"$scratch/client-pc" "$library" "$base" "$sample" >"$scratch/pc.out" || fail "the pkg-config client's run"
cmp -s "$scratch/expected" "$scratch/pc.out" || fail "the pkg-config client prints other spans"

# find_package, from a copy of the prefix elsewhere: the package's paths
# follow the prefix.
moved=$scratch/moved
mv "$prefix" "$moved"
cmake -S "$source/tests/packaging/find_package" -B "$scratch/cmake" -DCMAKE_PREFIX_PATH="$moved" \
  -DCLIENT_SOURCE="$source/samples/client.c" >"$scratch/cmake.log" 2>&1 &&
  cmake --build "$scratch/cmake" >>"$scratch/cmake.log" 2>&1 || { cat "$scratch/cmake.log"; fail "the find_package project"; }
if [ -f "$scratch/cmake/tintrel-paths.txt" ]; then
  { read -r library; read -r base; } <"$scratch/cmake/tintrel-paths.txt"
  [ "$library" = "$moved/lib/libtintrel.so" ] || fail "TINTREL_LIBRARY: $library"
  [ "$base" = "$moved/share/tintrel/ColorSet.Hrc" ] || fail "TINTREL_BASE: $base"
  "$scratch/cmake/client" "$library" "$base" "$sample" >"$scratch/cmake.out" || fail "the find_package client's run"
  cmp -s "$scratch/expected" "$scratch/cmake.out" || fail "the find_package client prints other spans"
else
  fail "the find_package project wrote no paths"
fi
# A version the package does not offer is refused.
if cmake -S "$source/tests/packaging/find_package" -B "$scratch/cmake-99" -DCMAKE_PREFIX_PATH="$moved" \
     -DCLIENT_SOURCE="$source/samples/client.c" -DTINTREL_WANT=99 >/dev/null 2>&1; then
  fail "find_package(Tintrel 99) is accepted"
fi
[ $failures -eq 0 ] && echo "install: pkg-config and find_package clients pass"
exit $failures
