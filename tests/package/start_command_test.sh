#!/usr/bin/env bash
# The start command builds every program the README sends its users to:
# the billing program, its launcher and the command line. Run on a copy of
# the start command beside stand-ins for the package install and for CMake,
# so that it installs, builds and starts nothing real.
set -euo pipefail
start_command=$1
sandbox=$(mktemp -d)
trap 'rm -rf "$sandbox"' EXIT

mkdir -p "$sandbox/tree/scripts" "$sandbox/tree/build/app" "$sandbox/bin"
cp "$start_command" "$sandbox/tree/scripts/start.sh"
: > "$sandbox/tree/scripts/install-deps.sh"
printf '#!/bin/sh\n' > "$sandbox/tree/build/app/fendrel"
chmod +x "$sandbox/tree/build/app/fendrel"
# Each CMake call is recorded on a line of its own.
printf '#!/bin/sh\necho "$*" >> "%s"\n' "$sandbox/cmake-calls" > "$sandbox/bin/cmake"
chmod +x "$sandbox/bin/cmake"

PATH="$sandbox/bin:$PATH" bash "$sandbox/tree/scripts/start.sh"

build=$(grep -- '--build' "$sandbox/cmake-calls") || { echo "the start command never builds"; exit 1; }
# No --target builds all; otherwise each program must be named.
if [[ $build == *--target* ]]; then
    for program in fendrel zelk2 fendrel-cli; do
        if ! grep -Eq -- "--target( [^-][^ ]*)* $program( |\$)" <<<"$build"; then
            echo "the start command does not build $program: cmake $build"
            exit 1
        fi
    done
fi
echo "the start command builds fendrel, zelk2 and fendrel-cli"
