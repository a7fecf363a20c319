#!/usr/bin/env bash
# Installs the dependencies, builds everything in the release tree of configure.sh
# (warnings as errors, as run.sh builds it) and runs every test (ctest); then builds
# the tests again with clang under AddressSanitizer and UndefinedBehaviorSanitizer
# in their own tree and runs the suite there (but the campaign's windowed runs),
# where any report (memory error, leak, undefined behaviour) fails its test; then
# the fuzzers, built in that same tree so that the game is compiled twice, not
# three times.
set -euo pipefail
cd "$(dirname "$0")/.."
# Each step's time on the wall clock, for keeping the whole run within its budget.
step() { echo "== $1 (at ${SECONDS}s)"; }
step setup
bash scripts/setup.sh
jobs="$(nproc)"

step "release build"
bash scripts/configure.sh
cmake --build build
step "release tests"
ctest --test-dir build --output-on-failure -j "$jobs"

# Only what the tests need (no benchmarks), in the program folder bin/linux-x64/asan.
# The options reach the test discovery during the build and every program a test
# starts.
export ASAN_OPTIONS="halt_on_error=1:detect_leaks=1:check_initialization_order=1:strict_init_order=1"
export UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1"
export LSAN_OPTIONS="suppressions=$PWD/tests/sanitizer/lsan.supp:print_suppressions=0"
# A tree configured with another compiler would drop the options below on the
# compiler switch: start it afresh.
if [ -f build-asan/CMakeCache.txt ] && ! grep -q '^CMAKE_CXX_COMPILER:[A-Z]*=.*clang++' build-asan/CMakeCache.txt; then
  rm -rf build-asan
fi
step "sanitizer build"
cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=Release -DBRINEMARK_SANITIZE=ON \
  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ -DBRINEMARK_FUZZ=ON \
  -DBRINEMARK_BENCH=OFF -DBRINEMARK_CONFIG_NAME=asan
cmake --build build-asan
step "sanitizer tests"
# The campaign's windowed runs (most with a headless twin that runs here) are left
# to the release tree: under the sanitizers they are the longest tests by far.
ctest --test-dir build-asan --output-on-failure -j "$jobs" -E 'EndToEnd\.(InAWindow|TheFleetBattleTakesTheSameCourseTwiceInAWindow)'

step fuzz
FUZZ_BUILD_DIR=build-asan FUZZ_CONFIGURE=0 bash scripts/fuzz.sh
step done
