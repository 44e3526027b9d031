#!/usr/bin/env bash
# The browser tests' fixture: the page built (scripts/web.sh --build: the libraries from their cache beside the
# clone, the game incrementally) and playwright-core installed from the lockfile.
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
"$here/../../scripts/web.sh" --build
cd "$here"
# The lockfile names packages and their hashes only (.npmrc: omit-lockfile-registry-resolved), never a registry.
if grep -q '"resolved"' package-lock.json; then
    echo "prepare.sh: tests/browser/package-lock.json records registry URLs; regenerate it with this folder's .npmrc" >&2
    exit 1
fi
if [ ! -d node_modules/playwright-core ] || [ package-lock.json -nt node_modules/.package-lock.json ]; then
    npm ci --no-audit --no-fund --loglevel=error
fi
