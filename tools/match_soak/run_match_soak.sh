#!/usr/bin/env bash
# A measurement by hand: tools/game_server with four bots, and match_soak (the client playing the
# match, printing its resident memory and hash checks) under Xvfb, with settings in a folder of its own.
#
#   tools/match_soak/run_match_soak.sh [minutes (default 10)] [build directory (default build)] [match_soak options]
#
# Options after the first two go to match_soak, e.g. --fps-cap 30 for a client drawing 30 frames a second.
set -euo pipefail
cd "$(dirname "$0")/../.."
minutes=${1:-10}
build_dir=${2:-build}
shift $(( $# < 2 ? $# : 2 ))
cmake --build "$build_dir" --target game_server match_soak
port=$(python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
work=$(mktemp -d)
"$build_dir/tools/game_server/game_server" --port "$port" --bots 4 > "$work/server.log" 2>&1 &
server=$!
trap 'kill "$server" 2>/dev/null || true; wait "$server" 2>/dev/null || true; rm -rf "$work"' EXIT
sleep 1
XDG_CONFIG_HOME="$work" SDL_AUDIODRIVER=dummy LIBGL_ALWAYS_SOFTWARE=1 \
  xvfb-run -a -s "-screen 0 1920x1080x24" "$build_dir/tools/match_soak/match_soak" --port "$port" --minutes "$minutes" "$@"
