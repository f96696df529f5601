#!/usr/bin/env bash
# Builds the session and match fuzzer and runs hostile packet scripts through the client session and
# the networked match for the given seconds (default 60). Any crash, sanitizer report, escaped
# exception or broken bound makes this script fail.
source "$(dirname "$0")/build_fuzzer.sh"
seconds=${1:-60}
build_fuzzer quorvantile_session_match_fuzzer

corpus="$build_dir/session-match-corpus"
mkdir -p "$corpus"
"$build_dir/tools/fuzz/quorvantile_session_match_fuzzer" -max_total_time="$seconds" -max_len=4096 \
  -artifact_prefix="$build_dir/" "$corpus"
