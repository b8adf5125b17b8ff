#!/usr/bin/env bash
# Builds the programs and starts the billing program.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
cmake -S . -B build -G Ninja
cmake --build build --parallel
exec ./build/app/fendrel
