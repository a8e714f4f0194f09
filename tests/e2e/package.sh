#!/bin/sh
# The Debian package end to end: CPack builds the .deb from this build, its control fields
# name the toolkit's libraries (from dpkg-shlibdeps) and the font, `dpkg -x` unpacks it into
# a scratch root made read-only, and the unpacked game and editor run from there under a
# fresh HOME: settings in ~/.config/quarx, nothing written under the root.
# Run under scripts/with-xvfb.sh; $1 is the build folder.
set -u
E2E_NAME=package
. "$(dirname "$0")/lib.sh"
. "$(dirname "$0")/installed.sh"

cpack -G DEB --config "$build/CPackConfig.cmake" -B "$tmp/pkg" >"$tmp/cpack.txt" 2>&1 ||
    fail "cpack failed: $(tail -n 20 "$tmp/cpack.txt")"
deb=$(ls "$tmp"/pkg/*.deb 2>/dev/null | head -n 1)
[ -n "$deb" ] || fail "cpack made no .deb"
depends=$(dpkg-deb -f "$deb" Depends)
for need in libqt6widgets6 libqt6gui6 libqt6core6 libxcb1 fonts-ipafont-gothic; do
    echo "$depends" | grep -q "$need" || fail "Depends lacks $need: $depends"
done
[ "$(dpkg-deb -f "$deb" Section)" = games ] || fail "Section is not games"
echo "package: $(basename "$deb"), Depends: $depends"

root="$tmp/root"
dpkg -x "$deb" "$root" || fail "dpkg -x failed"
for f in usr/bin/Quarx usr/bin/QxTools usr/bin/qxstage usr/bin/qxplay usr/share/quarx/BASIC.DAT \
         usr/share/applications/example.quarx.Quarx.desktop usr/share/metainfo/example.quarx.Quarx.metainfo.xml \
         usr/share/icons/hicolor/256x256/apps/example.quarx.Quarx.png usr/share/man/man6/Quarx.6.gz; do
    [ -f "$root/$f" ] || fail "not in the package: $f"
done
chmod -R a-w "$root"
run_installed "$root/usr"
echo "package: ok"
