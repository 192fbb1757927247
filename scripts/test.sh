#!/usr/bin/env bash
# Installs what is missing, builds everything and runs every test.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
# The product, its programs and the tests; the benchmarks are not part of it
# (`bash scripts/build.sh --target benchmarks` builds them, optimised, for figures).
bash scripts/build.sh
# The readers under the sanitizers: every fuzz target on its corpus and a bounded number of
# mutations (about a minute in all).
bash scripts/fuzz.sh
# CTest last, so that its summary closes the run. The tests' databases and folders go to memory
# where the machine has room for them: the embedded engine writes its pages synchronously, and on a
# disk the tests would mostly wait for those writes.
if [ -z "${DN_TEST_KEEP_TMPDIR:-}" ] && [ -d /dev/shm ] && [ -w /dev/shm ]; then
    free_kb=$(df -Pk /dev/shm | awk 'NR==2 {print $4}')
    if [ "${free_kb:-0}" -ge $((4 * 1024 * 1024)) ]; then
        TMPDIR=$(mktemp -d /dev/shm/dn-tests.XXXXXX)
        # Open to every user, as /tmp is: some tests run a child process as another user.
        chmod 1777 "$TMPDIR"
        export TMPDIR
        trap 'rm -rf "$TMPDIR"' EXIT
    fi
fi
cd build
# CTest starts the longest tests first by the times it kept from the last run; a first run takes
# the usual times from tests/ctest-costs.txt, so that on few cores no long test is left to run
# alone at the end.
if [ ! -f Testing/Temporary/CTestCostData.txt ] && [ -f ../tests/ctest-costs.txt ]; then
    mkdir -p Testing/Temporary
    cp ../tests/ctest-costs.txt Testing/Temporary/CTestCostData.txt
fi
# One test more than there are cores: the tests wait now and then on their engines, their child
# programs and the checkers, and on two cores two tests at a time left a fifth of the time unused.
ctest --output-on-failure -j"$(( $(nproc) + 1 ))" --timeout 600
