#!/usr/bin/env bash
# The README's "run" command: installs what is missing, builds the game in build/ and starts it.
#
#     scripts/run.sh [runfire options...]
#
# With a display ($DISPLAY or $WAYLAND_DISPLAY) the game opens its window; without one it says so on stderr and
# runs headless for 600 frames. Options are passed on to runfire (see `build/src/runfire --help`).
set -euo pipefail

cd "$(dirname "${BASH_SOURCE[0]}")/.."

scripts/deps.sh

# Shows the end of a failed step's log and stops.
fail_with_log() {
    echo "run.sh: $1 failed (last 50 lines of $2):" >&2
    tail -n 50 "$2" >&2
    exit 1
}

mkdir -p build
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo >build/run-configure.log 2>&1 ||
    fail_with_log "configuring" build/run-configure.log
cmake --build build -j "$(nproc)" --target runfire >build/run-build.log 2>&1 ||
    fail_with_log "the build" build/run-build.log

game=build/src/runfire

# Runs headless; 600 frames unless the caller chose a number (runfire refuses --frames given twice).
# TODO: add --autoplay here once the game's player exists, so that a headless run plays a whole run unattended.
run_headless() {
    local defaults=(--headless --frames 600)
    for arg in "$@"; do
        case $arg in
            --frames | --frames=*) defaults=(--headless) ;;
        esac
    done
    exec "$game" "${defaults[@]}" "$@"
}

if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
    echo "run.sh: no display; running headless" >&2
    run_headless "$@"
fi

# The window opens at the display's refresh rate; runfire itself falls back to a headless run (and says so) when
# the display named above cannot be opened.
exec "$game" "$@"
