#!/usr/bin/env bash
# scripts/install-deps.sh as an ordinary user on a machine with nothing
# installed and no sudo: it names the apt-get line to run as root instead of
# failing on sudo, the build list without what only the tests need, and
# --test's with it.
set -euo pipefail
source=$1
fake=$(mktemp -d /tmp/rastline2-deps.XXXXXX)
trap 'rm -rf "$fake"' EXIT
for tool in bash grep; do ln -s "$(command -v "$tool")" "$fake/$tool"; done
printf '#!/bin/sh\necho 1000\n' >"$fake/id"
printf '#!/bin/sh\nexit 1\n' >"$fake/dpkg-query"
chmod +x "$fake/id" "$fake/dpkg-query"

said() {
  local status=0
  PATH=$fake "$fake/bash" "$source/scripts/install-deps.sh" "$@" 2>"$fake/err" >/dev/null || status=$?
  [ "$status" = 1 ] || { echo "install-deps.sh $*: exit $status, not 1"; cat "$fake/err"; exit 1; }
  grep 'apt-get install' "$fake/err" || { echo "install-deps.sh $*: no apt-get line"; cat "$fake/err"; exit 1; }
}
build=$(said)
testing=$(said --test)
for package in cmake qt6-base-dev qt6-l10n-tools libspng-dev; do
  [[ " $build " == *" $package "* ]] || { echo "the build list lacks $package"; exit 1; }
done
# Each of these only the tests, benchmarks or package checks use.
for package in libgtest-dev librecad python3-ezdxf locales-all parallel clang-format lintian appstream \
  qt6-image-formats-plugins libpng-dev; do
  [[ " $build " != *" $package "* ]] || { echo "the build list holds $package"; exit 1; }
  [[ " $testing " == *" $package "* ]] || { echo "--test lacks $package"; exit 1; }
done
echo "install-deps.sh names its lists"
