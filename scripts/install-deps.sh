#!/bin/sh
# Installs the Debian packages the build, the tests, the game and the package step need
# (desktop-file-utils, appstream and man-db validate the installed files; dpkg-dev gives
# dpkg-shlibdeps for `make package`; qt6-translations-l10n gives the toolkit Japanese).
# Does nothing (and touches no package list) when everything is present.
set -eu
PKGS="cmake g++ make pkg-config qt6-base-dev libxcb1-dev libgtest-dev libgmock-dev \
libbenchmark-dev fonts-ipafont-gothic xvfb xauth xdotool x11-utils x11-xserver-utils imagemagick \
qt6-translations-l10n desktop-file-utils appstream dpkg-dev man-db file"
missing=""
for p in $PKGS; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
        missing="$missing $p"
    fi
done
[ -z "$missing" ] && exit 0
SUDO=""
[ "$(id -u)" -ne 0 ] && SUDO="sudo"
echo "Installing:$missing"
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update
$SUDO apt-get install -y --no-install-recommends $missing
