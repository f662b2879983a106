#!/usr/bin/env bash
# Installs what building, running and testing Rastline2 need on Debian 12.
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config
  qt6-base-dev qt6-image-formats-plugins qt6-translations-l10n libtiff-dev libpng-dev libspng-dev libgif-dev python3-ezdxf
  libgtest-dev libeigen3-dev fonts-ipafont-gothic locales-all parallel librecad clang-format
  dpkg-dev file lintian desktop-file-utils appstream man-db
  libtesseract-dev tesseract-ocr tesseract-ocr-jpn tesseract-ocr-eng
)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

sudo_cmd=()
[ "$(id -u)" -eq 0 ] || sudo_cmd=(sudo)
export DEBIAN_FRONTEND=noninteractive
"${sudo_cmd[@]}" apt-get update -qq
"${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
