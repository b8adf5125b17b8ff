#!/usr/bin/env bash
# Builds everything and runs every test.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh --tests
cmake -S . -B build -G Ninja
cmake --build build --parallel
ctest --test-dir build --output-on-failure --parallel "$(nproc)"
