#!/usr/bin/env bash
# The README's "run" command: installs what is missing, builds the game in build/ and starts it.
#
#     scripts/run.sh [runfire options...]
#
# With a display ($DISPLAY or $WAYLAND_DISPLAY) the game opens its window; without one it says so on stderr and
# lets the built-in bot play a minute of the easy run headless (scene 4, 3600 frames, unless the options choose
# otherwise), with the final state dumped to build/autoplay.json. Options are passed on to runfire (see
# `build/src/runfire --help`).
set -euo pipefail

cd "$(dirname "${BASH_SOURCE[0]}")/.."

scripts/deps.sh

# Shows the end of a failed step's log and stops.
fail_with_log() {
    echo "run.sh: $1 failed (last 50 lines of $2):" >&2
    tail -n 50 "$2" >&2
    exit 1
}

. scripts/normal_build.sh
mkdir -p build
# Two windows started at once (a duel on one machine) build one after the other, not into each other.
exec 9>build/.run.lock
flock 9
cmake -S . -B "$normal_build_dir" "${normal_build_flags[@]}" >build/run-configure.log 2>&1 ||
    fail_with_log "configuring" build/run-configure.log
cmake --build "$normal_build_dir" -j "$(nproc)" --target runfire >build/run-build.log 2>&1 ||
    fail_with_log "the build" build/run-build.log
flock -u 9
exec 9>&-

game=build/src/runfire

# Runs headless with the bot: the easy run for 3600 frames unless the caller chose (runfire refuses an option twice).
run_headless() {
    local frames=(--frames 3600) scene=(--scene 4) dump=(--dump build/autoplay.json)
    for arg in "$@"; do
        case $arg in
            --frames | --frames=*) frames=() ;;
            --scene | --scene=*) scene=() ;;
            --dump | --dump=*) dump=() ;;
        esac
    done
    echo "run.sh: the bot plays${scene:+ scene 4}${frames:+ for 3600 frames}${dump:+; final state in build/autoplay.json}" >&2
    exec "$game" --headless --autoplay "${frames[@]}" "${scene[@]}" "${dump[@]}" "$@"
}

if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
    echo "run.sh: no display; running headless" >&2
    run_headless "$@"
fi

# The window opens at the display's refresh rate; runfire itself falls back to a headless run (and says so) when
# the display named above cannot be opened.
exec "$game" "$@"
