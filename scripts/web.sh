#!/usr/bin/env bash
# The README's "web" command: builds the game for the browser (WebAssembly) in build-web/ and serves its page.
#
#     scripts/web.sh             builds, then serves the page on http://127.0.0.1:8000/ until stopped, with a
#                                room server for a duel against a desktop window (below)
#     scripts/web.sh --build     builds and exits
#     scripts/web.sh --port N    serves on port N
#     scripts/web.sh --rooms-port N   the local room server's port (7777; 0: start none)
#
# The local room server is runfire-rooms from the normal build (build/, made here when missing) on 127.0.0.1: ENet
# on UDP port 7777, where a desktop game looks by default, and WebSocket on TCP port 7777, where the page looks by
# default (TCP and UDP ports are apart), taking the page's own origin. It stops with the page's server.
#
# It installs what it needs from Debian (emscripten, chromium, nodejs, the tools that unpack source packages),
# builds the libraries once from Debian's source packages into a cache beside the clone
# (../.runfire-cache/web-<key>, or $RUNFIRE_WEB_CACHE; the key covers the source packages' versions, the compiler
# and the recipe in scripts/web/build-libs.sh), then builds the game and writes the page to build-web/page/.
set -euo pipefail

cd "$(dirname "${BASH_SOURCE[0]}")/.."
root=$(pwd)

build_only=0
port=8000
rooms_port=7777
while [ $# -gt 0 ]; do
    case $1 in
        --build) build_only=1 ;;
        --port)
            port=${2:-}
            shift
            ;;
        --rooms-port)
            rooms_port=${2:-}
            shift
            ;;
        *)
            echo "web.sh: unknown option '$1' (use --build, --port N, --rooms-port N)" >&2
            exit 2
            ;;
    esac
    shift
done
if ! [[ $port =~ ^[0-9]+$ ]] || [ "$port" -lt 1 ] || [ "$port" -gt 65535 ]; then
    echo "web.sh: --port takes a port number, not '$port'" >&2
    exit 2
fi
if ! [[ $rooms_port =~ ^[0-9]+$ ]] || [ "$rooms_port" -gt 65535 ]; then
    echo "web.sh: --rooms-port takes a port number or 0, not '$rooms_port'" >&2
    exit 2
fi
jobs=${RUNFIRE_JOBS:-$(nproc)}

# Runs a step with its output in a log; when it fails, shows the log's end and stops.
logged() {
    local log=$1
    shift
    mkdir -p "$(dirname "$log")"
    "$@" >"$log" 2>&1 && return 0
    echo "web.sh: $* failed (last 50 lines of $log):" >&2
    tail -n 50 "$log" >&2
    exit 1
}

# The Debian packages (openssl: the browser duel test's certificate); npm comes with some builds of nodejs, otherwise
# from Debian's own package.
packages=(emscripten chromium nodejs tcl dpkg-dev build-essential python3 fonts-dejavu-core cmake openssl)
missing=()
for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
command -v npm >/dev/null || missing+=(npm)
if [ ${#missing[@]} -gt 0 ]; then
    echo "web.sh: installing ${missing[*]}" >&2
    sudo_cmd=()
    [ "$(id -u)" -ne 0 ] && sudo_cmd=(sudo)
    export DEBIAN_FRONTEND=noninteractive
    "${sudo_cmd[@]}" apt-get update -qq
    "${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
fi

# This emcc's optimising link needs node's acorn from Debian, and wasm-opt starts a thread per core unless told.
export NODE_PATH=/usr/share/nodejs
export BINARYEN_CORES=$jobs
export RUNFIRE_JOBS=$jobs

# The libraries: built once per key, into a folder beside the clone that a fresh clone finds again.
cache=${RUNFIRE_WEB_CACHE:-$(dirname "$root")/.runfire-cache}
mkdir -p "$cache"
exec 8>"$cache/.web.lock"
flock 8
versions=$(scripts/web/fetch-sources.sh "$cache/apt" --versions)
key=$({
    echo "$versions"
    emcc --version | head -n 1
    cat scripts/web/build-libs.sh
} | sha256sum | cut -c1-16)
libs="$cache/web-$key"
if [ ! -f "$libs/.complete" ]; then
    echo "web.sh: building the libraries from Debian's source packages into $libs (once)" >&2
    work="$cache/web-$key.work"
    rm -rf "$work" "$libs"
    logged "$cache/web-$key.fetch.log" scripts/web/fetch-sources.sh "$cache/apt" "$work/src"
    logged "$cache/web-$key.build.log" scripts/web/build-libs.sh "$work/src" "$libs"
    echo "$versions" >"$libs/versions.txt"
    touch "$libs/.complete"
    rm -rf "$work"
fi
flock -u 8
exec 8>&-

# The game: the same sources as the desktop build, with the browser's platform parts (cmake/web.cmake).
launcher=()
command -v ccache >/dev/null && launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache)
export CCACHE_BASEDIR=${CCACHE_BASEDIR:-$(dirname "$root")}
mkdir -p build-web
exec 9>build-web/.web.lock
flock 9
logged build-web/configure.log emcmake cmake -S . -B build-web -DCMAKE_BUILD_TYPE=Release -DRUNFIRE_WEB_LIBS="$libs" \
    -DCMAKE_FIND_ROOT_PATH="$libs" -DCMAKE_PREFIX_PATH="$libs" -DRUNFIRE_TESTS=OFF -DRUNFIRE_BENCH=OFF \
    "-DCMAKE_CXX_FLAGS_RELEASE=-O2 -DNDEBUG" \
    -DCMAKE_UNITY_BUILD=ON -DCMAKE_UNITY_BUILD_BATCH_SIZE=8 "${launcher[@]}"
logged build-web/build.log cmake --build build-web -j "$jobs" --target runfire_page
flock -u 9
exec 9>&-
echo "web.sh: the page is in build-web/page/ ($(du -sh build-web/page | cut -f1))" >&2

[ "$build_only" -eq 1 ] && exit 0

# The room server of a duel on this machine: the browser and a desktop window (scripts/run.sh) meet in its lobby.
if [ "$rooms_port" -ne 0 ]; then
    scripts/deps.sh
    . scripts/normal_build.sh
    logged build/web-rooms-configure.log cmake -S . -B "$normal_build_dir" "${normal_build_flags[@]}"
    logged build/web-rooms-build.log cmake --build "$normal_build_dir" -j "$jobs" --target runfire-rooms
    rooms_log=build/web-rooms.log
    build/server/runfire-rooms --bind 127.0.0.1 --port "$rooms_port" --websocket "127.0.0.1:$rooms_port" \
        --websocket-origin "http://127.0.0.1:$port" --websocket-origin "http://localhost:$port" >"$rooms_log" 2>&1 &
    rooms_pid=$!
    trap 'kill "$rooms_pid" 2>/dev/null; wait "$rooms_pid" 2>/dev/null' EXIT
    sleep 1
    if ! kill -0 "$rooms_pid" 2>/dev/null; then
        echo "web.sh: the room server did not start (port $rooms_port taken?); the page and desktop games use" \
            "whatever serves 127.0.0.1:$rooms_port. Its log:" >&2
        tail -n 5 "$rooms_log" >&2
    else
        echo "web.sh: room server on 127.0.0.1:$rooms_port (UDP for desktop games, WebSocket ws://127.0.0.1:$rooms_port/" \
            "for the page; log in $rooms_log)" >&2
    fi
fi
rooms_hint=""
[ "$rooms_port" -ne 7777 ] && [ "$rooms_port" -ne 0 ] && rooms_hint="?rooms=127.0.0.1:$rooms_port"
echo "web.sh: serving on http://127.0.0.1:$port/$rooms_hint (open it in a browser; Ctrl+C stops)" >&2
python3 -m http.server --bind 127.0.0.1 --directory build-web/page "$port"
