#!/usr/bin/env bash
# Installs what is missing, builds and starts pDn.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
bash scripts/build.sh --target pDn
exec ./build/bin/pDn "$@"
