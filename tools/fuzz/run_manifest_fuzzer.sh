#!/usr/bin/env bash
# Builds the option-sprite manifest fuzzer with clang in its own build directory and fuzzes the
# reader for the given seconds (default 60), seeded with the committed manifest. Any crash, sanitizer
# report or difference from the regular-expression reading makes this script fail.
set -euo pipefail
cd "$(dirname "$0")/../.."

seconds=${1:-60}
build_dir=${QV_FUZZ_BUILD_DIR:-build-fuzz}
CC=clang CXX=clang++ cmake -S . -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DQV_BUILD_FUZZ=ON -DQV_BUILD_CLIENT=OFF -DQV_BUILD_TESTS=OFF -DQV_BUILD_BENCH=OFF
cmake --build "$build_dir" --target quorvantile_manifest_fuzzer

corpus="$build_dir/manifest-corpus"
rm -rf "$corpus"
mkdir -p "$corpus"
cp assets/sprites/expanded-atlas-2026-04-07-equipment-icons/atlas.json "$corpus/"
"$build_dir/tools/fuzz/quorvantile_manifest_fuzzer" -max_total_time="$seconds" -max_len=8192 \
  -artifact_prefix="$build_dir/" "$corpus"
