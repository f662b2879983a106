#!/usr/bin/env bash
# Installs what building and running Rastline2 need on Debian 12, and with
# --test what the tests, the benchmarks and the package checks add.
set -euo pipefail

# Building and running the program.
build_packages=(
  build-essential cmake ninja-build pkg-config
  qt6-base-dev qt6-l10n-tools qt6-translations-l10n libtiff-dev libspng-dev libgif-dev libeigen3-dev
  libtesseract-dev fonts-ipafont-gothic
)
# The tests, the benchmarks and the package checks.
test_packages=(
  libgtest-dev libpng-dev qt6-image-formats-plugins python3-ezdxf librecad
  locales-all parallel clang-format zsh fish
  dpkg-dev file lintian desktop-file-utils appstream man-db
  tesseract-ocr tesseract-ocr-jpn tesseract-ocr-eng
)

packages=("${build_packages[@]}")
case "${1-}" in
  "") ;;
  --test) packages+=("${test_packages[@]}") ;;
  *) echo "usage: $0 [--test]" >&2; exit 2 ;;
esac

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

sudo_cmd=()
if [ "$(id -u)" -ne 0 ]; then
  if ! command -v sudo >/dev/null; then
    echo "$0: these packages are missing and installing them needs root; as root, run:" >&2
    echo "  apt-get update && apt-get install --no-install-recommends ${missing[*]}" >&2
    exit 1
  fi
  sudo_cmd=(sudo)
fi
export DEBIAN_FRONTEND=noninteractive
"${sudo_cmd[@]}" apt-get update -qq
"${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
