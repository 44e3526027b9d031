#!/usr/bin/env bash
# Installs a build configured for /usr into a staging folder, moves that folder, and checks the moved install: the
# game runs a menu scene headless from its own share/runfire/, both programs show their version, the game says
# where it looked when it finds no content, and the desktop entry, the metadata and the units validate.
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
echo "check-install: the moved install works"
