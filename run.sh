#!/usr/bin/env bash
# Builds the client in Release and starts it.
set -euo pipefail
cd "$(dirname "$0")"
tools/install_deps.sh

cmake -S . -B build-release -G Ninja -DCMAKE_BUILD_TYPE=Release -DQV_BUILD_TESTS=OFF -DQV_BUILD_BENCH=OFF
cmake --build build-release --parallel "$(nproc)" --target quorvantile
exec build-release/src/app/quorvantile
