#!/usr/bin/env bash
# Builds the replay fuzzer and the four settings fuzzers and runs each for the given seconds (default
# 60): the replay loader with playback, and the debug settings, input configuration, audio settings and
# profile loaders with a save round trip. Each starts from the files in tools/fuzz/corpus. Any
# crash, sanitizer report or broken round trip makes this script fail.
source "$(dirname "$0")/build_fuzzer.sh"
seconds=${1:-60}
fuzzers=(replay debugsettings inputconfig audiosettings profile)
targets=()
for name in "${fuzzers[@]}"; do
  targets+=("quorvantile_${name}_fuzzer")
done
build_fuzzer "${targets[@]}"

for name in "${fuzzers[@]}"; do
  corpus="$build_dir/$name-corpus"
  mkdir -p "$corpus"
  cp tools/fuzz/corpus/"$name"/* "$corpus"/
  echo "--- $name ($seconds s)"
  "$build_dir/tools/fuzz/quorvantile_${name}_fuzzer" -max_total_time="$seconds" -max_len=4096 -timeout=10 \
    -artifact_prefix="$build_dir/$name-" "$corpus"
done
