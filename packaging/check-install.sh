#!/usr/bin/env bash
# Installs a build configured for /usr into a staging folder, moves that folder, and checks the moved install: the
# game runs a menu scene headless from its own share/runfire/, both programs show their version, the game says
# where it looked when it finds no content, and the desktop entry, the metadata and the units validate (and the units'
# sandbox rates at most 2.0 in systemd-analyze security); then the packages cpack built there show their dependencies
# and files.
#
#     packaging/check-install.sh BUILD_DIR SCRATCH_DIR
#
# BUILD_DIR must be configured with -DCMAKE_INSTALL_PREFIX=/usr and -DRUNFIRE_CONTENT_DIR= (no source tree
# compiled in), so that only the installed content can be found.
set -euo pipefail

build=$(realpath "$1")
scratch=$2
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/CMakeCache.txt")
rm -rf "$scratch"
mkdir -p "$scratch"
scratch=$(realpath "$scratch")

fail() {
    echo "check-install: $*" >&2
    exit 1
}

# Such a build refuses a plain --prefix, which would still write /etc and /lib, before it writes anything.
if cmake --install "$build" --prefix "$scratch/prefix" >"$scratch/prefix.log" 2>&1; then
    fail "a /usr build installed with --prefix"
fi
grep -q "install it with DESTDIR" "$scratch/prefix.log" || fail "the refused --prefix install says: $(cat "$scratch/prefix.log")"
[ ! -e "$scratch/prefix" ] || fail "the refused --prefix install wrote $scratch/prefix"

DESTDIR="$scratch/staged" cmake --install "$build" >"$scratch/install.log"
mv "$scratch/staged" "$scratch/moved"
root="$scratch/moved"
game="$root/usr/games/runfire"
rooms="$root/usr/bin/runfire-rooms"

for program in "$game" "$rooms"; do
    name=$(basename "$program")
    shown=$("$program" --version)
    [ "$shown" = "$name $version" ] || fail "$name --version shows '$shown', not '$name $version'"
done

# The moved game finds its content beside its bin/ and nowhere else.
"$game" --headless --scene 3 --frames 5 --data-dir "$scratch/data" --log "$scratch/run.log" \
    --dump "$scratch/dump.json" || fail "the installed runfire failed (log: $(cat "$scratch/run.log"))"
grep -q '"frame": 5' "$scratch/dump.json" || fail "the dump does not show frame 5"
grep -q "content from $root/usr/share/runfire" "$scratch/run.log" || fail "the content did not come from the install"

# A copy of the game with no content beside it says where it looked.
mkdir -p "$scratch/lonely/bin"
cp "$game" "$scratch/lonely/bin/"
if "$scratch/lonely/bin/runfire" --headless --frames 1 --data-dir "$scratch/data" 2>"$scratch/lonely.err"; then
    fail "runfire without content succeeded"
fi
grep -q "looked in $scratch/lonely/share/runfire" "$scratch/lonely.err" ||
    fail "the error does not say where it looked: $(cat "$scratch/lonely.err")"

desktop-file-validate "$root/usr/share/applications/runfire.desktop"
appstreamcli validate --no-net --pedantic "$root"/usr/share/metainfo/*.metainfo.xml >"$scratch/appstream.log" ||
    fail "appstreamcli: $(cat "$scratch/appstream.log")"

# systemd-analyze wants the unit's program where ExecStart says: verify copies that name the staged binary.
units="$scratch/units"
mkdir -p "$units"
for unit in runfire-rooms.service runfire-rooms@.service; do
    sed "s|/usr/bin/runfire-rooms|$rooms|" "$root/lib/systemd/system/$unit" >"$units/$unit"
done
(cd "$units" && systemd-analyze verify --man=no runfire-rooms.service runfire-rooms@7778.service) \
    >"$scratch/verify.log" 2>&1 || fail "systemd-analyze verify: $(cat "$scratch/verify.log")"
[ ! -s "$scratch/verify.log" ] || fail "systemd-analyze verify: $(cat "$scratch/verify.log")"
# The sandbox: systemd's exposure rating of both units at most 2.0 (of 10; the threshold counts tenths).
(cd "$units" && systemd-analyze security --offline=yes --threshold=20 runfire-rooms.service runfire-rooms@7778.service) \
    >"$scratch/security.log" 2>&1 || fail "systemd-analyze security: $(grep -i 'overall' "$scratch/security.log")"
grep "Overall exposure" "$scratch/security.log" | sed 's/^/check-install: /' 
# The packages cpack made from this build carry the computed dependencies and the files a player and an operator
# meet.
arch=$(dpkg --print-architecture)
# has PACKAGE FIELD|contents TEXT: the package's control field (or list of files) holds TEXT.
has() {
    local deb="$build/$1_${version}_$arch.deb" shown
    [ -f "$deb" ] || fail "$deb was not built"
    if [ "$2" = contents ]; then
        shown=$(dpkg-deb --contents "$deb" | sed 's|.* \./|/|')
        grep -qx "/$3" <<<"$shown" || fail "$1 does not hold /$3"
    else
        shown=$(dpkg-deb --field "$deb" "$2")
        grep -q "$3" <<<"$shown" || fail "$1: $2 lacks $3: $shown"
    fi
}
for expected in libsdl2-2.0-0 libbox2d fonts-dejavu-core; do has runfire Depends "$expected"; done
has runfire-rooms Depends adduser
# Every shared library the server links itself (ENet, the Redis client, libsystemd, the HTTP library, the C and C++
# runtimes) comes from a package its Depends names; what those libraries link in turn is their packages' business.
needed=$(objdump -p "$rooms" | awk '$1 == "NEEDED" {print $2}')
linked=$(ldd "$rooms" | awk -v needed="$needed" 'BEGIN { split(needed, n, "\n"); for (i in n) want[n[i]] = 1 }
    $2 == "=>" && $3 ~ /^\// && ($1 in want) {print $3}')
[ -n "$linked" ] || fail "ldd lists no library of $rooms"
# owner PATH: the package that installed the file, looked up by its path with and without /usr (merged /usr lists a
# file under either) and by the path its links lead to.
owner() {
    local path found
    for path in "$1" "$(realpath "$1")"; do
        for path in "$path" "/usr$path" "${path#/usr}"; do
            found=$(dpkg -S "$path" 2>/dev/null | head -1 | cut -d: -f1) || true
            if [ -n "$found" ]; then
                echo "$found"
                return
            fi
        done
    done
}
for library in $linked; do
    package=$(owner "$library")
    [ -n "$package" ] || fail "no installed package holds $library, which runfire-rooms links"
    has runfire-rooms Depends "$package"
done
for expected in usr/games/runfire usr/share/runfire/scenes/03-MainMenus.json usr/share/applications/runfire.desktop \
    usr/share/icons/hicolor/48x48/apps/runfire.png usr/share/man/man6/runfire.6.gz \
    usr/share/doc/runfire/copyright usr/share/doc/runfire/changelog.Debian.gz; do
    has runfire contents "$expected"
done
for expected in usr/bin/runfire-rooms lib/systemd/system/runfire-rooms.service \
    lib/systemd/system/runfire-rooms@.service etc/default/runfire-rooms usr/share/man/man8/runfire-rooms.8.gz \
    usr/share/doc/runfire-rooms/copyright usr/share/doc/runfire-rooms/deploy.md usr/share/doc/runfire-rooms/protocol.md; do
    has runfire-rooms contents "$expected"
done
echo "check-install: the moved install works; the packages hold what they should"
