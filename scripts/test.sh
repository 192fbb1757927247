#!/usr/bin/env bash
# Installs what is missing, builds everything and runs every test.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
bash scripts/build.sh
# The readers under the sanitizers: every fuzz target on its corpus and a bounded number of
# mutations (about a minute in all).
bash scripts/fuzz.sh
# CTest last, so that its summary closes the run.
cd build
ctest --output-on-failure -j"$(nproc)" --timeout 600
