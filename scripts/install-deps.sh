#!/usr/bin/env bash
# Installs the Debian 12 packages that building and running need
# (build-packages.txt), and with --tests also those that only the tests need
# (test-packages.txt). Only what is missing is installed; uses sudo when not
# run as root.
#
#     install-deps.sh [--tests]
set -euo pipefail
here=$(dirname "$0")

lists=("$here/build-packages.txt")
case ${1-} in
  '') ;;
  --tests) lists+=("$here/test-packages.txt") ;;
  *) echo "usage: $0 [--tests]" >&2; exit 2 ;;
esac

packages=()
for list in "${lists[@]}"; do
  while read -r name; do
    [[ -n "$name" && "$name" != \#* ]] && packages+=("$name")
  done < "$list"
done

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[[ ${#missing[@]} -eq 0 ]] && exit 0

sudo=()
[[ $(id -u) -ne 0 ]] && sudo=(sudo)
export DEBIAN_FRONTEND=noninteractive
"${sudo[@]}" apt-get update -qq
"${sudo[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
