#!/usr/bin/env bash
# Configures and builds the whole tree into build/ (Ninja, ccache, unity batches).
set -euo pipefail
cd "$(dirname "$0")/.."
export CCACHE_SLOPPINESS=pch_defines,time_macros,include_file_mtime,include_file_ctime
export CCACHE_DIR="${CCACHE_DIR:-$HOME/.cache/ccache}"
if [ ! -f build/build.ninja ]; then
  cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_CXX_FLAGS_RELEASE="-O2 -DNDEBUG" -DCMAKE_C_FLAGS_RELEASE="-O2 -DNDEBUG"
fi
# Arguments go to `cmake --build` (e.g. `--target benchmarks`: the benchmarks are not in the default
# build). DN_BENCH_OPTIMIZE in the environment sets the benchmarks' optimisation (-O0 only to see that
# they compile); unset, the build folder keeps what it has.
if [ -n "${DN_BENCH_OPTIMIZE+set}" ]; then
  cmake -S . -B build -DDN_BENCH_OPTIMIZE="$DN_BENCH_OPTIMIZE" > /dev/null
fi
cmake --build build -j"$(nproc)" "$@"
