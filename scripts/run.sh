#!/usr/bin/env bash
# Installs the build dependencies, builds the application and the sample databases
# (build/samples/) and starts it.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build build -j "$(nproc)" --target vantorview sample_databases
exec ./build/app/vantorview "$@"
