#!/usr/bin/env bash
# scripts/packages.sh PACKAGE...: installs with apt-get the Debian packages
# of the list that are missing (as root, or through sudo -n), so the README's
# commands work on a fresh machine. Installs nothing when all are there.
set -euo pipefail
missing=()
for pkg in "$@"; do
  dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q 'install ok installed' || missing+=("$pkg")
done
[ ${#missing[@]} -eq 0 ] && exit 0
command -v apt-get >/dev/null || { echo "packages.sh: missing ${missing[*]}, and no apt-get to install them" >&2; exit 1; }
sudo=()
[ "$(id -u)" = 0 ] || sudo=(sudo -n)
echo "installing ${missing[*]}" >&2
export DEBIAN_FRONTEND=noninteractive
"${sudo[@]}" apt-get update -q </dev/null >&2
"${sudo[@]}" apt-get install -y -q "${missing[@]}" </dev/null >&2
