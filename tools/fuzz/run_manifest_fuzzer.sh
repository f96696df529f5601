#!/usr/bin/env bash
# Builds the option-sprite manifest fuzzer and fuzzes the reader for the given seconds (default 60),
# seeded with the committed manifest. Any crash, sanitizer report or difference from the
# regular-expression reading makes this script fail.
source "$(dirname "$0")/build_fuzzer.sh"
seconds=${1:-60}
build_fuzzer quorvantile_manifest_fuzzer

corpus="$build_dir/manifest-corpus"
rm -rf "$corpus"
mkdir -p "$corpus"
cp assets/sprites/expanded-atlas-2026-04-07-equipment-icons/atlas.json "$corpus/"
"$build_dir/tools/fuzz/quorvantile_manifest_fuzzer" -max_total_time="$seconds" -max_len=8192 \
  -artifact_prefix="$build_dir/" "$corpus"
