#!/bin/sh
# The README's picture: the title block drawn, read, and drawn beside its scan.
# Usage: bench/text/title_picture.sh BUILD OUT.png
set -eu
build=$1
out=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
"$build/bench/title_picture" scan "$work/title.png"
"$build/app/rastline2" convert --trace centerline --text read --white auto "$work/title.png" -o "$work/title.dxf"
"$build/bench/title_picture" draw "$work/title.png" "$work/title.dxf" "$out"
