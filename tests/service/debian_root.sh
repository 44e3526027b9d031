#!/usr/bin/env bash
# Makes (once) and brings up to date a Debian 12 root for booting under systemd-nspawn: debootstrap with systemd,
# Redis and what the packages in DEB_DIR depend on. The root is a cache kept between runs; a root that is complete
# (its marker file exists) is reused, and only missing dependencies are installed into it.
#
#     tests/service/debian_root.sh ROOT DEB_DIR
#
# The mirror is the one this machine's own apt sources use for bookworm's main component.
set -euo pipefail
shopt -s nullglob

root=$1
debs=$2
marker="$root/.runfire-root-complete"

mirror() {
    apt-cache policy 2>/dev/null | awk '$3 == "bookworm/main" { print $2; exit }'
}

# What the packages depend on (names from their Depends fields), so that installing them needs no network.
depends=()
for deb in "$debs"/*.deb; do
    field=$(dpkg-deb --field "$deb" Depends)
    [ -n "$field" ] && depends+=("$field")
done
wanted=$(IFS=,; echo "${depends[*]}")

# Runs on one machine share the cache: a booted container holds the lock shared (service_test.sh) while the root is
# its read-only lower layer, and the root is changed only under the exclusive lock, when something is missing.
mkdir -p "$(dirname "$root")"
exec 9>"$root.lock"
flock -s 9
satisfied() {
    [ -e "$marker" ] || return 1
    [ -z "$wanted" ] && return 0
    chroot "$root" apt-get satisfy -s "$wanted" 2>/dev/null | grep -q "^0 upgraded, 0 newly installed"
}
satisfied && exit 0
flock -u 9
flock 9

if [ ! -e "$marker" ]; then
    site=$(mirror)
    if [ -z "$site" ]; then
        echo "debian_root: no bookworm/main source in this machine's apt sources" >&2
        exit 1
    fi
    rm -rf "$root"
    debootstrap --variant=minbase --include=systemd,systemd-sysv,dbus,redis-server,adduser,procps,ca-certificates \
        bookworm "$root.partial" "$site" >"$root.log" 2>&1 || {
        tail -n 20 "$root.log" >&2
        exit 1
    }
    # No login prompt on the console, and a quick boot: nothing in the container waits for a network.
    chroot "$root.partial" systemctl mask console-getty.service getty@tty1.service systemd-networkd-wait-online.service \
        >/dev/null 2>&1 || true
    echo runfire-service-test >"$root.partial/etc/hostname"
    mv "$root.partial" "$root"
    touch "$marker"
fi

[ -n "$wanted" ] || exit 0
in_root() { systemd-nspawn -q --keep-unit --register=no -D "$root" --pipe "$@"; }
if ! in_root env DEBIAN_FRONTEND=noninteractive apt-get satisfy -y -qq --no-install-recommends "$wanted" \
    >>"$root.log" 2>&1; then
    in_root apt-get update -qq >>"$root.log" 2>&1
    in_root env DEBIAN_FRONTEND=noninteractive apt-get satisfy -y -qq --no-install-recommends "$wanted" \
        >>"$root.log" 2>&1 || {
        tail -n 20 "$root.log" >&2
        exit 1
    }
fi
in_root apt-get clean >/dev/null 2>&1 || true
