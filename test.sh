#!/usr/bin/env bash
# Builds the whole project and runs every test; window tests run under a virtual X server
# with Mesa's software OpenGL and SDL's dummy audio driver.
set -euo pipefail
cd "$(dirname "$0")"
tools/install_deps.sh

build_dir=${QV_BUILD_DIR:-build}
cmake -S . -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE=${QV_BUILD_TYPE:-RelWithDebInfo} ${QV_CMAKE_ARGS:-}
cmake --build "$build_dir" --parallel "$(nproc)"

export SDL_AUDIODRIVER=dummy
export LIBGL_ALWAYS_SOFTWARE=1
cd "$build_dir"
xvfb-run -a -s "-screen 0 1920x1080x24" \
  ctest --output-on-failure --parallel "$(nproc)" ${QV_CTEST_ARGS:-}
