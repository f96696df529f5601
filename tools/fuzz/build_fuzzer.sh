# Sourced by the run_*_fuzzer.sh scripts: moves to the repository root and builds the fuzz targets
# named, with clang, in the fuzz build directory ($build_dir, default build-fuzz).
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/../.."
build_dir=${QV_FUZZ_BUILD_DIR:-build-fuzz}

build_fuzzer() {
  CC=clang CXX=clang++ cmake -S . -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DQV_BUILD_FUZZ=ON -DQV_BUILD_CLIENT=OFF -DQV_BUILD_TESTS=OFF -DQV_BUILD_BENCH=OFF
  cmake --build "$build_dir" --target "$@"
}
