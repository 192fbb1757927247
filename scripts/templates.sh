#!/usr/bin/env bash
# Writes every report template data/templates/<name>.vts from its layout source
# data/templates/src/<name>.layout, and the print-form catalogue rows of a new configuration
# (data/seed) from the sources' "key" and "title" lines.
#
#     bash scripts/templates.sh [source folder] [template folder]
set -euo pipefail
cd "$(dirname "$0")/.."
src="${1:-data/templates/src}"
out="${2:-data/templates}"
if [ ! -f build/build.ninja ]; then
  cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_CXX_FLAGS_RELEASE="-O2 -DNDEBUG" -DCMAKE_C_FLAGS_RELEASE="-O2 -DNDEBUG"
fi
cmake --build build -j2 --target pDnTemplates
QT_QPA_PLATFORM=offscreen build/bin/pDnTemplates "$src" "$out"
python3 data/seed/build.py
