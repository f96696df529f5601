#!/usr/bin/env bash
# Builds the protocol fuzzer with clang in its own build directory, writes the seed corpus
# (one packet of every type) and fuzzes the decoder for the given seconds (default 60).
# Any crash, sanitizer report or round-trip mismatch makes this script fail.
set -euo pipefail
cd "$(dirname "$0")/../.."

seconds=${1:-60}
build_dir=${QV_FUZZ_BUILD_DIR:-build-fuzz}
CC=clang CXX=clang++ cmake -S . -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DQV_BUILD_FUZZ=ON -DQV_BUILD_CLIENT=OFF -DQV_BUILD_TESTS=OFF -DQV_BUILD_BENCH=OFF
cmake --build "$build_dir" --target quorvantile_protocol_fuzzer quorvantile_protocol_seed_corpus

corpus="$build_dir/protocol-corpus"
rm -rf "$corpus"
"$build_dir/tools/fuzz/quorvantile_protocol_seed_corpus" "$corpus"
"$build_dir/tools/fuzz/quorvantile_protocol_fuzzer" -max_total_time="$seconds" \
  -artifact_prefix="$build_dir/" "$corpus"
