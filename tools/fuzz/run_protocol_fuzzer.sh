#!/usr/bin/env bash
# Builds the protocol fuzzer, writes the seed corpus (one packet of every type) and fuzzes the decoder
# for the given seconds (default 60). Any crash, sanitizer report or round-trip mismatch makes this
# script fail.
source "$(dirname "$0")/build_fuzzer.sh"
seconds=${1:-60}
build_fuzzer quorvantile_protocol_fuzzer quorvantile_protocol_seed_corpus

corpus="$build_dir/protocol-corpus"
rm -rf "$corpus"
"$build_dir/tools/fuzz/quorvantile_protocol_seed_corpus" "$corpus"
"$build_dir/tools/fuzz/quorvantile_protocol_fuzzer" -max_total_time="$seconds" \
  -artifact_prefix="$build_dir/" "$corpus"
