# Sourced by run.sh and test.sh: the one configuration of the normal build folder build/, so that running either
# never reconfigures (and recompiles) the other's build. Unity builds (eight files a unit) cut the compile time to
# about a third; test.sh's compile check proves every file also compiles on its own.
# With CI set, warnings are errors. Every option is passed explicitly, so a value cached by an earlier run never
# lingers.
normal_build_dir=build
normal_build_flags=(
    -DCMAKE_BUILD_TYPE=RelWithDebInfo
    # Line tables only (-g1): enough for backtraces, and a good part of the compile and link time of full -g saved.
    "-DCMAKE_CXX_FLAGS_RELWITHDEBINFO=-O2 -g1 -DNDEBUG"
    -DCMAKE_UNITY_BUILD=ON -DCMAKE_UNITY_BUILD_BATCH_SIZE=8
    "-DRUNFIRE_WERROR=$([ -n "${CI:-}" ] && echo ON || echo OFF)"
)
