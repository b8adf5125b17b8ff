#!/usr/bin/env bash
# Builds the three programs (the billing program, its launcher and the
# command line, and the ping the billing program plays) and starts the billing
# program. It installs only what building and running need, and builds none
# of the tests, benchmarks or package files.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
cmake -S . -B build -G Ninja
cmake --build build --parallel --target fendrel zelk2 fendrel-cli
exec ./build/app/fendrel
