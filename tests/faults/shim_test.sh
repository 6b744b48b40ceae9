#!/bin/sh
# shim_test.sh SHIM PROBE: the fault shim fails writes to regular files only.
# Under a full disk the probe's write to a pipe (a thread's wake-up pipe, say)
# goes through and its write to a regular file fails with ENOSPC; without a
# limit both go through.
set -u
shim=$1
probe=$2
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
failed=0
expect() {  # expect LIMIT WANTED
  # A sanitizer build's probe lets the shim come first.
  got=$(ASAN_OPTIONS="${ASAN_OPTIONS:-}:verify_asan_link_order=0" LD_PRELOAD=$shim \
        TINTREL_FAULT_WRITE_LIMIT=$1 "$probe" "$dir/file")
  if [ "$got" != "$2" ]; then
    echo "FAIL: limit $1 gives:"; echo "$got"; failed=1
  fi
}
expect 0 "pipe: written
file: failed (No space left on device)"
expect "" "pipe: written
file: written"
[ $failed -eq 0 ] && echo "shim: pipes pass, regular files fail"
exit $failed
