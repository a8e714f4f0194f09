#!/bin/sh
# Installs the Debian packages the build, the tests and the game need.
# Does nothing (and touches no package list) when everything is present.
set -eu
PKGS="cmake g++ make pkg-config qt6-base-dev libxcb1-dev libgtest-dev libgmock-dev \
libbenchmark-dev fonts-ipafont-gothic xvfb xauth xdotool x11-utils x11-xserver-utils imagemagick"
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
