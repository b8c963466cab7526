#!/usr/bin/env bash
# Installs the build dependencies, builds the application, the tools the README's examples run
# (edbtree, esewalk, edbbuild) and the sample databases (build/samples/), and starts the
# application.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build build -j "$(nproc)" --target vantorview edbtree esewalk edbbuild sample_databases
exec ./build/app/vantorview "$@"
