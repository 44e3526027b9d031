#!/usr/bin/env bash
# Fetches and unpacks the Debian source packages of the browser build's libraries, without touching the machine's
# apt set-up: a deb-src list of our own (the mirror is the one the machine's own apt sources name) and apt state
# in a folder of our own.
#
#     scripts/web/fetch-sources.sh APT_DIR OUT_DIR      unpacks every package into OUT_DIR
#     scripts/web/fetch-sources.sh APT_DIR --versions   prints "package=version" lines (the cache key's part)
set -euo pipefail

apt_dir=$1
mode=$2
packages=(libsdl2 freetype libsdl2-ttf libsdl2-mixer box2d sqlite3)

# The Debian mirror of the machine's own apt sources (deb822 .sources files or one-line lists), its main suite.
debian_uri() {
    local uri=""
    if compgen -G "/etc/apt/sources.list.d/*.sources" >/dev/null; then
        uri=$(awk '/^URIs:/ {u = $2} /^Suites:/ {for (i = 2; i <= NF; i++) if ($i == "bookworm") {print u; exit}}' \
            /etc/apt/sources.list.d/*.sources)
    fi
    if [ -z "$uri" ]; then
        uri=$(cat /etc/apt/sources.list /etc/apt/sources.list.d/*.list 2>/dev/null |
            awk '$1 == "deb" && $0 ~ / bookworm / {for (i = 2; i <= NF; i++) if ($i ~ /^[a-z]+:\/\//) {print $i; exit}}')
    fi
    [ -n "$uri" ] || {
        echo "fetch-sources: no Debian bookworm source in /etc/apt to take the mirror from" >&2
        exit 1
    }
    echo "$uri"
}

mkdir -p "$apt_dir/lists/partial"
apt_options=(-o "Dir::Etc::SourceList=$apt_dir/sources.list" -o Dir::Etc::SourceParts=/dev/null
    -o "Dir::State::Lists=$apt_dir/lists" -o "Dir::Cache::Archives=$apt_dir")
# The lists are read again once a day: a warm run needs no network, and a new version (a security update of a
# source package) still reaches the cache key within a day.
if [ ! -f "$apt_dir/sources.list" ] || [ -z "$(find "$apt_dir/lists" -maxdepth 1 -name '*Sources*' -mmin -1440)" ]; then
    echo "deb-src [signed-by=/usr/share/keyrings/debian-archive-keyring.gpg] $(debian_uri) bookworm main" \
        >"$apt_dir/sources.list"
    apt-get -qq "${apt_options[@]}" update
    touch "$apt_dir"/lists/*Sources*
fi

if [ "$mode" = --versions ]; then
    for p in "${packages[@]}"; do
        echo "$p=$(apt-cache "${apt_options[@]}" showsrc "$p" | awk '/^Version:/ {print $2; exit}')"
    done
    exit 0
fi

out=$mode
mkdir -p "$out"
cd "$out"
# apt's sandbox user cannot write into root's folders: the download runs as the caller, which apt says once.
apt-get -qq "${apt_options[@]}" source --download-only "${packages[@]}" 2>&1 |
    grep -v "Download is performed unsandboxed" || true
for dsc in *.dsc; do
    dpkg-source --no-check -x "$dsc" >/dev/null
done
