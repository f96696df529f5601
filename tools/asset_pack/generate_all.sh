#!/usr/bin/env bash
# Rebuilds the whole asset pack under assets/: sprite atlases, meter skins and sounds.
# Each generator writes its own part; one that is not in this directory yet is skipped.
# Needs Debian's /usr/bin/python3 with python3-pil and python3-numpy (and what each generator names
# in its header).
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
python=/usr/bin/python3
for generator in generate_sprites.py generate_meters.py generate_sounds.py; do
  if [[ -f "$here/$generator" ]]; then
    echo "asset pack: $generator"
    "$python" "$here/$generator"
  else
    echo "asset pack: $generator not present, skipped"
  fi
done
