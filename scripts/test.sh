#!/usr/bin/env bash
# The README's "test" command: installs what is missing, builds, runs the sanitizer tests and the fuzzers for a
# bounded time, then runs the tests of the normal build. Its last output is the ctest summary of that run.
#
#     scripts/test.sh                      everything (the fuzzers side by side for 30 s)
#     RUNFIRE_FUZZ_SECONDS=5 scripts/test.sh   shorter fuzz runs; 0 builds the fuzzers without running them
#
# Build folders: build/ (normal), build-asan/ (AddressSanitizer + UBSan), build-fuzz/ (libFuzzer, clang),
# build-package/ (Release for /usr: the install check and the Debian packages).
# Each step prints one line (with the seconds since the start) and writes its output to a log in its build folder, whose last 50 lines it prints when it
# fails; the last step, the tests, prints the failed tests' output instead.
# With CI set, warnings are errors in the normal build.
set -euo pipefail

cd "$(dirname "${BASH_SOURCE[0]}")/.."
root=$(pwd)

jobs=$(nproc)
fuzz_seconds=${RUNFIRE_FUZZ_SECONDS:-30}
if ! [[ $fuzz_seconds =~ ^[0-9]+$ ]]; then
    echo "test.sh: RUNFIRE_FUZZ_SECONDS must be a whole number of seconds, not '$fuzz_seconds'" >&2
    exit 2
fi

# Unity builds (eight files a unit) cut the compile time to about a third, which keeps the three builds within
# CI's budget on two cores; the compile check below proves that every file also compiles on its own.
common_flags=(-DCMAKE_UNITY_BUILD=ON -DCMAKE_UNITY_BUILD_BATCH_SIZE=8)
# The normal build's configuration is run.sh's too (scripts/normal_build.sh). Warnings are errors in CI for the
# normal build only: with the sanitizers, g++ 12 reports "may be used uninitialized" inside std::variant and
# std::optional where nothing is.
. scripts/normal_build.sh

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

# Runs a command with its output in a log file; on failure shows the end of the log and fails.
logged() {
    local log=$1
    shift
    mkdir -p "$(dirname "$log")"
    if ! "$@" >"$log" 2>&1; then
        echo "FAILED: $* (last 50 lines of $log):" >&2
        tail -n 50 "$log" >&2
        return 1
    fi
}

# Configures (when needed) and builds one build folder: configure_and_build DIR [cmake flags...] -- [targets...]
configure_and_build() {
    local dir=$1
    shift
    local flags=()
    while [ $# -gt 0 ] && [ "$1" != "--" ]; do
        flags+=("$1")
        shift
    done
    [ $# -gt 0 ] && shift
    local targets=()
    for t in "$@"; do targets+=(--target "$t"); done
    logged "$dir/configure.log" cmake -S "$root" -B "$dir" "${common_flags[@]}" "${flags[@]}"
    logged "$dir/build.log" cmake --build "$dir" -j "$jobs" "${targets[@]}"
}

# LeakSanitizer cannot run under ptrace and in some sandboxes; find out once, with a program that leaks on purpose.
leaks_detected() {
    printf '#include <cstdlib>\nint main() { volatile void* p = std::malloc(7); p = nullptr; return 0; }\n' \
        >"$scratch/leak.cpp"
    g++ -fsanitize=address "$scratch/leak.cpp" -o "$scratch/leak" >/dev/null 2>&1 || return 1
    ASAN_OPTIONS=detect_leaks=1 "$scratch/leak" >"$scratch/leak.out" 2>&1 && return 1
    grep -q "detected memory leaks" "$scratch/leak.out"
}

echo "== [${SECONDS} s] deps"
scripts/deps.sh

echo "== [${SECONDS} s] format: every C++ file as clang-format 14 writes it (.clang-format)"
# A file that differs fails the run, and the log names it with the lines that differ; clang-format-14 -i mends it.
logged "$normal_build_dir/format.log" bash -c 'git ls-files -z -- "*.cpp" "*.h" | xargs -0 clang-format-14 --dry-run -Werror'

echo "== [${SECONDS} s] build ($jobs jobs)"
configure_and_build "$normal_build_dir" "${normal_build_flags[@]}" --

echo "== [${SECONDS} s] compile check: every file of src/, server/ and support/ on its own (g++, syntax only)"
# A file-by-file configuration (nothing is built in it): its compile commands give each file's flags. A header
# compiles alone through its own .cpp, which includes it first; the other headers are compiled alone one by one.
logged build-check/configure.log cmake -S "$root" -B build-check -DCMAKE_BUILD_TYPE=Release -DCMAKE_UNITY_BUILD=OFF \
    -DCMAKE_EXPORT_COMPILE_COMMANDS=ON
logged build-check/check.log python3 scripts/compile_check.py build-check --jobs "$jobs" --only src server support
tail -n 1 build-check/check.log | sed 's/^/   /'

if leaks_detected; then
    leak_flag=1
else
    leak_flag=0
    echo "   LeakSanitizer does not work on this machine; leak checks are off"
fi
export ASAN_OPTIONS="detect_leaks=$leak_flag"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"

echo "== [${SECONDS} s] sanitizer build"
# -O1 with line tables: the usual sanitizer set-up, and half the compile time of -O2 -g.
configure_and_build build-asan -DCMAKE_BUILD_TYPE=Debug "-DCMAKE_CXX_FLAGS_DEBUG=-O1 -g1" -DRUNFIRE_SANITIZE=ON \
    -DRUNFIRE_BENCH=OFF -DRUNFIRE_WERROR=OFF --
echo "== [${SECONDS} s] sanitizer tests"
# The whole duels between two real processes (a match to its end, and one whose master's process is killed) run
# two minutes of real time each, and so does each duel on a bad network (label "chaos"), the window tests (label
# "window") drive the game under an X server in real time, the service test (label "service") boots the release
# packages under systemd, whatever the build, the crossing test starts the binary 120 times per difficulty to find
# which take-off frames clear a step (scene data, not code paths), and the duel over an evening (label "evening")
# plays three matches in a row: they run in the normal build only (the duel's parts, the window's input handling and
# the jump run here too, in the module tests). So do the browser tests (label "browser"): they play the page of
# build-web/, which emscripten builds, not this tree. And so do the cost tests (Cost.*): they bound the server's
# resident memory and a victim duel's round trip during an attack, which the sanitizers' shadow memory and slowdown
# would exceed; and the WebSocket slowloris test, whose newcomer must get in within 1 s while the server accepts and
# drops a thousand sockets (under the sanitizers it took 1.0004 s: the bound measures time, not a fault). The ENet
# half-open tests and every other WebSocket test still run here.
logged build-asan/ctest.log ctest --test-dir build-asan --output-on-failure -j "$jobs" -LE 'window|chaos|service|evening|browser' \
    -E '^(Duel\.(TwoPlayersMeetFightAMatchAndGoBackToTheMenu|TheMastersProcessKilledMidMatchLeavesTheOtherToItsScoreboard)|Difficulties/Crossing\..*|Cost\..*|HalfOpen\.ANewcomerOverWebSocketConnectsWithinASecondDuringASlowlorisOfAThousandSockets)$'
grep -E "tests passed|tests failed" build-asan/ctest.log | sed 's/^/   /' || true

# Each fuzz target is fuzz/<name>_fuzz.cpp built as fuzz_<name>, seeded from fuzz/corpus/<name>/.
fuzz_names=(record scene protocol fleet input_script)
missing=()
for name in "${fuzz_names[@]}"; do
    [ -f "fuzz/${name}_fuzz.cpp" ] || missing+=("fuzz/${name}_fuzz.cpp")
done
if [ ${#missing[@]} -gt 0 ]; then
    # fuzz/CMakeLists.txt names every target, so one missing source stops the whole fuzz build from configuring.
    echo "== [${SECONDS} s] fuzz skipped: ${missing[*]} does not exist yet, so the fuzz build cannot be configured"
else
    echo "== [${SECONDS} s] fuzz build (clang 14)"
    fuzz_targets=()
    for name in "${fuzz_names[@]}"; do fuzz_targets+=("fuzz_$name"); done
    configure_and_build build-fuzz -DCMAKE_BUILD_TYPE=Release -DCMAKE_CXX_COMPILER=clang++-14 -DRUNFIRE_FUZZ=ON \
        -DRUNFIRE_TESTS=OFF \
        -DRUNFIRE_BENCH=OFF -DRUNFIRE_WERROR=OFF -- "${fuzz_targets[@]}"
    if [ "$fuzz_seconds" -eq 0 ]; then
        echo "== [${SECONDS} s] fuzz runs skipped (RUNFIRE_FUZZ_SECONDS=0)"
    else
        # The fuzzers run side by side: each stops after the same wall-clock time, so the step takes one run's time.
        echo "== [${SECONDS} s] fuzz ${fuzz_names[*]}: $fuzz_seconds s each, side by side"
        fuzz_pids=()
        for name in "${fuzz_names[@]}"; do
            # The fuzzer adds what it finds to its corpus: give it a copy, so the repository is never written.
            corpus="$scratch/corpus-$name"
            mkdir -p "$corpus"
            [ -d "fuzz/corpus/$name" ] && cp -R "fuzz/corpus/$name/." "$corpus/"
            artifacts="$root/build-fuzz/artifacts/$name"
            mkdir -p "$artifacts"
            logged "build-fuzz/fuzz_$name.log" "build-fuzz/fuzz/fuzz_$name" -max_total_time="$fuzz_seconds" \
                -rss_limit_mb=2048 -timeout=10 -detect_leaks="$leak_flag" -print_final_stats=1 \
                -artifact_prefix="$artifacts/" "$corpus" &
            fuzz_pids+=($!)
        done
        fuzz_failed=0
        for i in "${!fuzz_names[@]}"; do
            name=${fuzz_names[$i]}
            if wait "${fuzz_pids[$i]}"; then
                grep -E "^stat::number_of_executed_units" "build-fuzz/fuzz_$name.log" |
                    sed "s/^stat::/   fuzz_$name /" || true
            else
                echo "   fuzz_$name failed; its failing inputs are kept in $root/build-fuzz/artifacts/$name/" >&2
                fuzz_failed=1
            fi
        done
        [ "$fuzz_failed" -eq 0 ] || exit 1
    fi
fi

echo "== [${SECONDS} s] package: install, move, run the moved install; cpack and lintian"
# A Release build of the two programs alone (about 1.5 minutes on 2 cores), configured for /usr with no source tree
# compiled in: the moved install can only work from its own share/runfire/.
# lintian leaves a cache file in the temporary folder: give it the scratch folder, which goes when the script ends.
RUNFIRE_JOBS=$jobs TMPDIR="$scratch" logged build-package/package.log scripts/package.sh
logged build-package/check-install.log packaging/check-install.sh build-package "$scratch/install"
grep -E "^(E|W): " build-package/package.log | sed 's/^/   lintian /' || true

echo "== [${SECONDS} s] tests"
# The whole run goes to build/ctest.log. A failure shows the failed tests' output from it (every line but the
# start and pass lines); either way the ctest summary ("100% tests passed, 0 tests failed out of N") comes last.
# The three chaos tests (label chaos) each play a real-time match of two minutes that mostly waits on the network
# (a few percent of a core), and the service test (label service) mostly waits on a booted container's systemd: as
# root, where they run, they get job slots of their own beside the others. The duel over an evening (label evening:
# real-time games, the longest three matches in a row, about six minutes at a few percent of a core) starts first
# and gets a slot of its own too.
test_jobs=$((jobs + 1))
[ "$(id -u)" -eq 0 ] && test_jobs=$((test_jobs + 4))
status=0
ctest --test-dir build --output-on-failure -j "$test_jobs" >build/ctest.log 2>&1 || status=$?
if [ "$status" -ne 0 ]; then
    echo "FAILED: ctest (the failed tests' output, from build/ctest.log):" >&2
    grep -vE '^ +Start +[0-9]+: |Test +#[0-9]+: .* Passed +[0-9.]+ sec$' build/ctest.log >&2 || true
fi
# A skipped test says why in its output (the chaos tests where no network namespaces can be made, the service test
# where no container can be booted): show each reason.
grep -h -A1 -E '^/.*: Skipped$' build/Testing/Temporary/LastTest.log 2>/dev/null | grep -vE ': Skipped$|^--$' |
    sort -u | sed 's/^/   skipped: /' || true
summary=$(grep -E "tests passed, [0-9]+ tests? failed out of" build/ctest.log | tail -n 1 || true)
echo "${summary:-ctest gave no summary (see build/ctest.log)}"
exit "$status"
