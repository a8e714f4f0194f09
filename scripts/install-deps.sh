#!/bin/sh
# Installs the Debian packages the build, the tests and the game need (clang and
# libclang-rt-14-dev, which holds libFuzzer, only for make fuzz; cppcheck and clang-format
# for the source checks), and generates the de_DE.UTF-8 locale the decimal-comma test reads
# numbers under. Does nothing (and touches no package list) when everything is present.
set -eu
PKGS="cmake g++ make pkg-config qt6-base-dev libxcb1-dev libgtest-dev libgmock-dev \
libbenchmark-dev fonts-ipafont-gothic xvfb xauth xdotool x11-utils x11-xserver-utils imagemagick locales \
clang-format cppcheck clang libclang-rt-14-dev"
missing=""
for p in $PKGS; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
        missing="$missing $p"
    fi
done
LOCALE="de_DE.UTF-8"
need_locale=1
locale -a 2>/dev/null | grep -qix 'de_DE\.utf-\{0,1\}8' && need_locale=0
[ -z "$missing" ] && [ "$need_locale" -eq 0 ] && exit 0
SUDO=""
[ "$(id -u)" -ne 0 ] && SUDO="sudo"
if [ -n "$missing" ]; then
    echo "Installing:$missing"
    export DEBIAN_FRONTEND=noninteractive
    $SUDO apt-get update
    $SUDO apt-get install -y --no-install-recommends $missing
fi
if [ "$need_locale" -eq 1 ]; then
    echo "Generating the $LOCALE locale"
    if grep -q "^# *$LOCALE UTF-8" /etc/locale.gen; then
        $SUDO sed -i "s/^# *\($LOCALE UTF-8\)/\1/" /etc/locale.gen
    elif ! grep -q "^$LOCALE UTF-8" /etc/locale.gen; then
        echo "$LOCALE UTF-8" | $SUDO tee -a /etc/locale.gen >/dev/null
    fi
    $SUDO locale-gen
fi
