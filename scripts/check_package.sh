#!/usr/bin/env bash
# Builds the Debian package from a finished build folder (no compiling),
# twice, to see it reproducible; checks its dependencies, its hardening and
# the rest with lintian, desktop-file-validate, appstreamcli and man, and
# runs the program installed from it into a scratch root: --version, one
# conversion, and the windows started with "open" and closed by SIGTERM as an
# ordinary user, whose settings must then be in its own config folder.
set -euo pipefail
cd "$(dirname "$0")/.."
build=$(realpath "${1:-build}")

# Made twice, a second apart: the same build must give the same bytes.
made=()
for attempt in 1 2; do
  rm -rf "$build/package"
  cpack -G DEB --config "$build/CPackConfig.cmake" >/dev/null
  deb=$(echo "$build"/package/rastline2_*.deb)
  made+=("$(sha256sum <"$deb")")
  [ "$attempt" = 2 ] || sleep 1.1
done
[ "${made[0]}" = "${made[1]}" ] || { echo "two packages of the same build differ"; exit 1; }
echo "package: $deb (reproducible)"
depends=$(dpkg-deb --field "$deb" Depends)
echo "depends: $depends"
for library in libc6 libqt6widgets6 libtiff6 libspng0 libgif7; do
  [[ "$depends" == *"$library "* ]] || { echo "Depends lacks $library"; exit 1; }
done

lintian --fail-on error "$deb"
# Debian's hardening: the stack protector, _FORTIFY_SOURCE, RELRO and -z now.
hardening=$(lintian -I --tags hardening-no-fortify-functions,hardening-no-relro,hardening-no-bindnow,hardening-no-pie "$deb" 2>/dev/null)
[ -z "$hardening" ] || { echo "not hardened: $hardening"; exit 1; }
# Lintian does not look for the stack protector: its failure handler must be linked.
dpkg-deb --fsys-tarfile "$deb" | tar -xO ./usr/bin/rastline2 >"$build/package/rastline2.bin"
symbols=$(readelf --dyn-syms --wide "$build/package/rastline2.bin")
[[ "$symbols" == *" __stack_chk_fail@"* ]] || { echo "not hardened: no stack protector"; exit 1; }
if command -v hardening-check >/dev/null; then hardening-check --quiet "$build/package/rastline2.bin"; fi

scratch=$(mktemp -d /tmp/rastline2-package.XXXXXX)
trap 'chmod -R u+w "$scratch"; rm -rf "$scratch"' EXIT
chmod 755 "$scratch"
root=$scratch/root
dpkg -x "$deb" "$root"
share=$root/usr/share
desktop-file-validate "$share"/applications/*.desktop
appstreamcli validate --no-net "$share"/metainfo/*.metainfo.xml
warnings=$(LC_ALL=C.UTF-8 MANROFFSEQ='' MANWIDTH=80 man --warnings -E UTF-8 -l -Tutf8 -Z \
  "$share/man/man1/rastline2.1.gz" 2>&1 >/dev/null)
[ -z "$warnings" ] || { echo "man: $warnings"; exit 1; }
# Under C the device prints no Japanese: the labels' English glosses alone.
warnings=$(LC_ALL=C MANROFFSEQ='' MANWIDTH=80 man --warnings -l "$share/man/man1/rastline2.1.gz" 2>&1 >/dev/null)
[ -z "$warnings" ] || { echo "man under C: $warnings"; exit 1; }

# The program in a system folder, as dpkg would put it: a settings file beside
# it that its users cannot write, in a folder they cannot write either.
program=$root/usr/bin/rastline2
printf '[seed]\r\nkept=1\r\n' > "$root/usr/bin/rastline2.Ini"
chmod 444 "$root/usr/bin/rastline2.Ini"
chmod 555 "$root/usr/bin"

# An ordinary user with a home of its own; CI runs this as root.
home=$scratch/home
work=$scratch/work
mkdir -p "$home" "$work"
as_user=()
if [ "$(id -u)" -eq 0 ]; then
  chown 65534:65534 "$home" "$work"
  as_user=(setpriv --reuid=65534 --regid=65534 --clear-groups)
fi
run() {
  "${as_user[@]}" env -i PATH=/usr/bin:/bin HOME="$home" XDG_CONFIG_HOME="$home/config" LANG=C.UTF-8 "$@"
}

[ "$(run "$program" --version)" = "rastline2 $(dpkg-deb --field "$deb" Version)" ]

# An 8 × 4 gray PNG whose row 1 holds ink from column 2 to 5: one LINE.
python3 - "$work/sheet.png" <<'PY'
import struct, sys, zlib
w, h = 8, 4
rows = b"".join(b"\0" + bytes(0 if y == 1 and 2 <= x <= 5 else 255 for x in range(w)) for y in range(h))
def chunk(kind, data):
    return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))
png = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", w, h, 8, 0, 0, 0, 0))
open(sys.argv[1], "wb").write(png + chunk(b"IDAT", zlib.compress(rows)) + chunk(b"IEND", b""))
PY
chmod 644 "$work/sheet.png"
run "$program" convert --quiet "$work/sheet.png"
[ "$(grep -c $'^LINE\r$' "$work/sheet.dxf")" = 1 ]
[ "$(tail -n 1 "$work/sheet.dxf")" = $'EOF\r' ]

# The windows, headless, closed by SIGTERM as at the end of a session.
run QT_QPA_PLATFORM=offscreen timeout --preserve-status -s TERM -k 10 3 "$program" open "$work/sheet.png"
own=$home/config/rastline2/rastline2.Ini
grep -q '^kept=1' "$own"
grep -qF "=$work/sheet.png" "$own"
grep -qF "=$work/sheet.dxf" "$own"
[ "$(cat "$root/usr/bin/rastline2.Ini")" = $'[seed]\r\nkept=1\r' ]
echo "package checks passed"
