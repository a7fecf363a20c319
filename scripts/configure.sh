#!/usr/bin/env bash
# Configures the release tree (build/) that run.sh and test.sh share: one set of
# options, so that running one after the other builds the game once.
set -euo pipefail
cd "$(dirname "$0")/.."
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release -DBRINEMARK_WERROR=ON "$@"
