#!/usr/bin/env bash
# Builds the session and match fuzzer and runs hostile packet scripts through the client session and
# the networked match for the given seconds (default 60). Any crash, sanitizer report, escaped
# exception or broken bound makes this script fail.
source "$(dirname "$0")/build_fuzzer.sh"
seconds=${1:-60}
build_fuzzer quorvantile_session_match_fuzzer

corpus="$build_dir/session-match-corpus"
mkdir -p "$corpus"
# Two seed scripts (the format is in session_match_fuzzer.cpp), so that a short run starts from a match:
# a spectator replaying an arena that starts 256 frames before the frame numbers wrap, and a player
# flying its own arena from there, each sent a wrong hash for every frame.
start='\x02\x07\x00''\x02\x01\x00\x07\x00\x00\x00\x00\x00\x00\x00\x01\x00\x00\xe0\x01\x80\x02\x03\x00\x00\x00\x00\x00''\x04'
wrong_hashes='\x08\x00\x03\x00\x00\xff\x01\x02\x03\x04\x05\x06\x07\x08''\x08\x00\x03\xff\x00\xff\x01\x02\x03\x04\x05\x06\x07\x08''\x04'
frames="\x06\x1f$(printf '\\x04%.0s' {1..32})"
printf "\x02\x06\x00\x01\x00\x02\x05\x00\x00${start}${wrong_hashes}${frames}${frames}${frames}${frames}" \
  > "$corpus/seed-spectator"
printf "\x02\x05\x01\x00\x00${start}\x05\x06\x11\x22\x33\x44\x55\x66${wrong_hashes}${frames}\x05\x06\x01\x02\x03\x04\x05\x06${frames}" \
  > "$corpus/seed-player"
"$build_dir/tools/fuzz/quorvantile_session_match_fuzzer" -max_total_time="$seconds" -max_len=4096 \
  -artifact_prefix="$build_dir/" "$corpus"
