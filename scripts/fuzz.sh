#!/usr/bin/env bash
# Fuzzes the readers: builds the fuzz targets of tests/fuzz with clang, AddressSanitizer,
# UndefinedBehaviorSanitizer and libFuzzer into build-fuzz/ (the readers' libraries only) and
# runs each target on its committed corpus plus a bounded number of mutations: at most
# DN_FUZZ_RUNS inputs or DN_FUZZ_SECONDS seconds per target, whichever comes first.
# An input that fails is left in build-fuzz/artifacts/: it belongs in tests/fuzz/corpus/<target>/
# once the reader is mended, so that it is tried again for good.
set -euo pipefail
cd "$(dirname "$0")/.."
runs="${DN_FUZZ_RUNS:-50000}"
seconds="${DN_FUZZ_SECONDS:-7}"
targets=(cds vts xls dbf ini formula condition rtf)

if ! command -v clang++ >/dev/null || ! compgen -G "/usr/lib/llvm-*/lib/clang/*/lib/linux/libclang_rt.fuzzer-x86_64.a" >/dev/null; then
  echo "fuzz: clang with libFuzzer is not installed; the corpus runs only in test_fuzz_corpus"
  exit 0
fi
export CCACHE_SLOPPINESS=pch_defines,time_macros,include_file_mtime,include_file_ctime
export CCACHE_DIR="${CCACHE_DIR:-$HOME/.cache/ccache}"
if [ ! -f build-fuzz/build.ninja ]; then
  CXX=clang++ cmake -S tests/fuzz/libfuzzer -B build-fuzz -G Ninja >/dev/null
fi
cmake --build build-fuzz -j"$(nproc)"

export QT_QPA_PLATFORM=offscreen LANG=C LC_ALL=C
export LSAN_OPTIONS="suppressions=$PWD/tests/sanitizers/lsan.supp"
export ASAN_OPTIONS="detect_leaks=1:allocator_may_return_null=1"
export UBSAN_OPTIONS="print_stacktrace=1"
mkdir -p build-fuzz/artifacts
# Each target runs on a core of its own (as many at once as there are cores), against the clock as
# before; the results are told in the targets' order once all have finished.
fuzz_one() {
  local t=$1 work="build-fuzz/work/$1" log="build-fuzz/$1.log"
  rm -rf "$work" && mkdir -p "$work"
  # New inputs go to the scratch folder first; the committed corpus is only read.
  if build-fuzz/fuzz_"$t" -runs="$runs" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
       -malloc_limit_mb=1024 -print_final_stats=1 -artifact_prefix="build-fuzz/artifacts/$t-" \
       "$work" "tests/fuzz/corpus/$t" >"$log" 2>&1; then
    echo 0 >"build-fuzz/$t.rc"
  else
    echo 1 >"build-fuzz/$t.rc"
  fi
}
cores=$(nproc)
for t in "${targets[@]}"; do
  rm -f "build-fuzz/$t.rc"
  while [ "$(jobs -rp | wc -l)" -ge "$cores" ]; do
    wait -n || true
  done
  fuzz_one "$t" &
done
wait
status=0
for t in "${targets[@]}"; do
  log="build-fuzz/$t.log"
  if [ "$(cat "build-fuzz/$t.rc" 2>/dev/null)" = 0 ]; then
    echo "fuzz_$t: $(grep -o 'Done [0-9]* runs in [0-9]* second(s)' "$log" || echo '?'), corpus $(ls "tests/fuzz/corpus/$t" | wc -l) inputs"
  else
    status=1
    echo "fuzz_$t: FAILED (see $log, the input is in build-fuzz/artifacts/)"
    tail -n 60 "$log"
  fi
done
exit "$status"
