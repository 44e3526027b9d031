#!/usr/bin/env bash
# Builds the Debian packages runfire and runfire-rooms in build-package/: a Release build for /usr with stripped
# binaries and no source tree compiled in (the installed game reads /usr/share/runfire), then cpack and lintian.
#
#     scripts/package.sh            build-package/runfire_<version>_<arch>.deb and runfire-rooms_<version>_<arch>.deb
#     RUNFIRE_JOBS=N scripts/package.sh   compile with N jobs (default: every processor)
set -euo pipefail

cd "$(dirname "${BASH_SOURCE[0]}")/.."
# cmake, the libraries, lintian and dpkg's tools: what a clean machine lacks.
scripts/deps.sh
dir=build-package
jobs=${RUNFIRE_JOBS:-$(nproc)}

# Debian's hardening: fortified string functions, stack protector, read-only relocations bound at start.
cmake -S . -B "$dir" -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX=/usr -DRUNFIRE_CONTENT_DIR= \
    -DRUNFIRE_TESTS=OFF -DRUNFIRE_BENCH=OFF -DCMAKE_UNITY_BUILD=ON -DCMAKE_UNITY_BUILD_BATCH_SIZE=8 \
    "-DCMAKE_CXX_FLAGS=-D_FORTIFY_SOURCE=2 -fstack-protector-strong" \
    "-DCMAKE_EXE_LINKER_FLAGS=-Wl,-z,relro,-z,now"
cmake --build "$dir" -j "$jobs"
rm -f "$dir"/*.deb
(cd "$dir" && cpack -G DEB)
for deb in "$dir"/*.deb; do
    dpkg-deb --info "$deb"
    dpkg-deb --contents "$deb"
done
# Fails on any error; warnings and notes are shown. (Run as root here, which lintian warns about.)
lintian --fail-on error --info "$dir"/*.deb
ls -l "$dir"/*.deb
