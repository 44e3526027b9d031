#!/usr/bin/env bash
# Installs the Debian packages the build needs, only when one is missing. Quiet when all are present.
set -euo pipefail

packages=(
    build-essential cmake pkg-config python3
    libsdl2-dev libsdl2-image-dev libsdl2-ttf-dev libsdl2-mixer-dev fonts-dejavu-core
    libbox2d-dev libenet-dev nlohmann-json3-dev libsqlite3-dev libspdlog-dev libcli11-dev
    googletest libgtest-dev libgmock-dev libbenchmark-dev
    clang-14 libclang-rt-14-dev clang-format-14
    xvfb xdotool imagemagick x11-utils openbox x11-xkb-utils
    lintian desktop-file-utils appstream fakeroot systemd librsvg2-bin
    vde2 nftables iproute2 iputils-ping
    redis-server libhiredis-dev libsodium-dev libsystemd-dev libcpp-httplib-dev
    debootstrap systemd-container prometheus curl
    libboost-dev libssl-dev openssl
)

missing=()
for p in "${packages[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
        missing+=("$p")
    fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "deps: installing ${missing[*]}"
sudo_cmd=()
[ "$(id -u)" -ne 0 ] && sudo_cmd=(sudo)
export DEBIAN_FRONTEND=noninteractive
"${sudo_cmd[@]}" apt-get update -qq
"${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
