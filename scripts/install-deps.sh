#!/bin/sh
# Installs the Debian packages the build, the tests and the game need (clang and
# libclang-rt-14-dev, which holds libFuzzer, only for make fuzz; cppcheck and clang-format
# for the source checks).
# Does nothing (and touches no package list) when everything is present.
set -eu
PKGS="cmake g++ make pkg-config qt6-base-dev libxcb1-dev libgtest-dev libgmock-dev \
libbenchmark-dev fonts-ipafont-gothic xvfb xauth xdotool x11-utils x11-xserver-utils imagemagick \
clang-format cppcheck clang libclang-rt-14-dev"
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
