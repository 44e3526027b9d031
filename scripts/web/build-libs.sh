#!/usr/bin/env bash
# Builds the C libraries of the browser build from Debian's source packages into one prefix:
#
#     scripts/web/build-libs.sh SOURCES PREFIX
#
# SOURCES holds the unpacked source packages (scripts/web/fetch-sources.sh); PREFIX receives include/ and lib/.
# Everything is static, single-threaded, built with emcmake/emcc; no emscripten port is used (ports download).
# The recipe below is part of the cache key (scripts/web.sh hashes this file): change a flag here and the
# libraries are built again.
set -euo pipefail

src=$1
prefix=$2
jobs=${RUNFIRE_JOBS:-$(nproc)}
mkdir -p "$prefix/include" "$prefix/lib"
opt=(-O2)

# configure_cmake NAME [flags...]: an out-of-tree emcmake build of SOURCES/NAME installed into PREFIX.
configure_cmake() {
    local name=$1
    shift
    local dir
    dir=$(echo "$src/$name"-[0-9]*/)
    emcmake cmake -S "$dir" -B "$src/build-$name" -DCMAKE_BUILD_TYPE=Release -DBUILD_SHARED_LIBS=OFF \
        "-DCMAKE_C_FLAGS=${opt[*]}" "-DCMAKE_CXX_FLAGS=${opt[*]}" \
        -DCMAKE_INSTALL_PREFIX="$prefix" -DCMAKE_FIND_ROOT_PATH="$prefix" -DCMAKE_PREFIX_PATH="$prefix" "$@" >/dev/null
    cmake --build "$src/build-$name" -j "$jobs" >/dev/null
    cmake --install "$src/build-$name" >/dev/null
}

# SDL2's configure (some 160 checks, each an emcc run, one after another) takes most of the time: the libraries
# that do not need SDL2 build beside it, then the two that need both.
sdl_log="$src/sdl2.log"
(configure_cmake libsdl2 -DSDL_SHARED=OFF -DSDL_STATIC=ON -DSDL_TEST=OFF -DSDL_THREADS=OFF -DSDL_PTHREADS=OFF \
    >"$sdl_log" 2>&1) &
sdl_job=$!
echo "   web libs: SDL2 (beside the next ones)"

echo "   web libs: FreeType"
configure_cmake freetype -DFT_DISABLE_ZLIB=ON -DFT_DISABLE_BZIP2=ON -DFT_DISABLE_PNG=ON -DFT_DISABLE_HARFBUZZ=ON \
    -DFT_DISABLE_BROTLI=ON
echo "   web libs: Box2D"
configure_cmake box2d -DBOX2D_BUILD_UNIT_TESTS=OFF -DBOX2D_BUILD_TESTBED=OFF -DBOX2D_BUILD_DOCS=OFF

# SQLite's source package is its full tree: the one-file amalgamation is generated with the host's compiler and
# tclsh, then compiled for wasm. One thread; no extension loading (no dlopen in a page).
echo "   web libs: SQLite"
sqlite_dir=$(echo "$src"/sqlite3-[0-9]*/)
mkdir -p "$src/build-sqlite3"
(cd "$src/build-sqlite3" && "$sqlite_dir/configure" --disable-tcl >/dev/null && make -j "$jobs" sqlite3.c >/dev/null)
emcc "${opt[@]}" -DSQLITE_THREADSAFE=0 -DSQLITE_OMIT_LOAD_EXTENSION -DSQLITE_DEFAULT_FOREIGN_KEYS=0 \
    -c "$src/build-sqlite3/sqlite3.c" -o "$src/build-sqlite3/sqlite3.o"
emar rcs "$prefix/lib/libsqlite3.a" "$src/build-sqlite3/sqlite3.o"
cp "$src/build-sqlite3/sqlite3.h" "$prefix/include/"

if ! wait "$sdl_job"; then
    echo "build-libs: SDL2 failed (last 30 lines of its log):" >&2
    tail -n 30 "$sdl_log" >&2
    exit 1
fi
echo "   web libs: SDL2_ttf"
configure_cmake libsdl2-ttf -DSDL2TTF_SAMPLES=OFF -DSDL2TTF_VENDORED=OFF -DSDL2TTF_HARFBUZZ=OFF
echo "   web libs: SDL2_mixer"
configure_cmake libsdl2-mixer -DSDL2MIXER_VENDORED=OFF -DSDL2MIXER_SAMPLES=OFF -DSDL2MIXER_CMD=OFF \
    -DSDL2MIXER_FLAC=OFF -DSDL2MIXER_MOD=OFF -DSDL2MIXER_MIDI=OFF -DSDL2MIXER_OPUS=OFF -DSDL2MIXER_VORBIS=OFF \
    -DSDL2MIXER_MP3=OFF -DSDL2MIXER_WAVE=ON

# The header-only libraries come from the machine's own Debian packages (the same versions the desktop build uses).
echo "   web libs: header-only (nlohmann-json, spdlog, fmt, CLI11)"
for dir in nlohmann spdlog fmt CLI; do
    rm -rf "${prefix:?}/include/$dir"
    cp -R "/usr/include/$dir" "$prefix/include/$dir"
done
