#!/usr/bin/env bash
# The README's "run" command: installs what is missing, builds the game in build/ and starts it.
#
#     scripts/run.sh [runfire options...]
#
# With a display ($DISPLAY or $WAYLAND_DISPLAY) the game opens its window; without one it runs headless for 600
# frames. Options are passed on to runfire (see `build/src/runfire --help`).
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
    echo "no display: running headless" >&2
    run_headless "$@"
fi

status=0
"$game" "$@" || status=$?
# Exit code 2 means a bad command line, or, while this build has no window back end yet, "no window": fall back
# to the headless run until the window exists. Remove this fallback then.
if [ "$status" -eq 2 ]; then
    echo "run.sh: the windowed run is not available; running headless" >&2
    run_headless "$@"
fi
exit "$status"
