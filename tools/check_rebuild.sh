#!/usr/bin/env bash
# Checks what ./run.sh relies on at every start: configuring and building the client again with
# nothing changed does no work, and the version text baked into the program still changes when a
# source does.
# Usage: tools/check_rebuild.sh BUILD_DIR [the cmake configure arguments the build dir was made with]
set -euo pipefail
cd "$(dirname "$0")/.."
build_dir=$1
shift
program="$build_dir/src/app/quorvantile"
version_header="$build_dir/src/services/generated/build_version.h"

configure_and_build() {
  cmake -S . -B "$build_dir" "$@" >/dev/null
  cmake --build "$build_dir" --target quorvantile
}
# The time stamp of the version text the build compiles into the program (an optimised build may
# not keep it in the program as one string).
stamped_timestamp() {
  sed -n 's/^#define QV_BUILD_TIMESTAMP "\(.*\)"$/\1/p' "$version_header"
}

configure_and_build "$@" >/dev/null
output=$(configure_and_build "$@")
if ! grep -q "^ninja: no work to do.$" <<<"$output"; then
  echo "error: a second configure and build with nothing changed did work:" >&2
  echo "$output" >&2
  exit 1
fi

before=$(stamped_timestamp)
[ -n "$before" ] || { echo "error: no version stamp in $version_header" >&2; exit 1; }
program_before=$(stat -c %Y.%y "$program")
# The stamp counts seconds: let the clock pass the one it holds before changing a source.
while [ "$(date -u '+%Y-%m-%d %H:%M:%S UTC')" == "$before" ]; do sleep 0.2; done
touch src/app/main.cpp
configure_and_build "$@" >/dev/null
after=$(stamped_timestamp)
if [ "$after" == "$before" ]; then
  echo "error: the version text stayed \"$before\" after a source changed" >&2
  exit 1
fi
if [ "$(stat -c %Y.%y "$program")" == "$program_before" ]; then
  echo "error: the program was not relinked with the new version text" >&2
  exit 1
fi
echo "rebuild check: nothing rebuilt when nothing changed; version text $before -> $after after a source changed"
