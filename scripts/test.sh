#!/usr/bin/env bash
# Installs the dependencies, builds everything in the release tree of configure.sh
# (warnings as errors, as run.sh builds it) and runs every test (ctest); then builds
# the tests again with clang under AddressSanitizer and UndefinedBehaviorSanitizer
# in their own tree and runs the suite there (but most of the campaign's windowed
# runs), where any report (memory error, leak, undefined behaviour) fails its test;
# then the fuzzers, built in that same tree so that the game is compiled twice, not
# three times. In the sanitizer tree each test program runs whole, in one process,
# its tests shuffled: a test that leaves state behind fails another one there. The
# stage prints its seed; BRINEMARK_TEST_SEED=N runs that order again, =random another.
# A failed stage does not stop the others (only those that need its build are
# skipped); the end lists each stage's result and time, and the exit status is
# non-zero when any stage failed or was skipped.
set -uo pipefail
cd "$(dirname "$0")/.."
jobs="$(nproc)"

summary=()
failed=0
# stage NAME FUNCTION: runs the function in a subshell that stops at its first
# failing command, and records the result and the time on the wall clock; passed
# tells whether it passed. (Called as the condition of an if, the subshell would
# not stop at a failure.)
stage() {
  local name="$1" start="$SECONDS" status
  echo "== $name (at ${SECONDS}s)"
  (
    set -euo pipefail
    "$2"
  )
  if [ $? -eq 0 ]; then status=passed; else status=FAILED failed=1; fi
  summary+=("$(printf '%-16s %-8s %6ss' "$name" "$status" "$((SECONDS - start))")")
  passed=0
  [ "$status" = passed ] && passed=1
}
skip() {
  echo "== $1 skipped: $2"
  summary+=("$(printf '%-16s %-8s (%s)' "$1" skipped "$2")")
  failed=1
}

setup() { bash scripts/setup.sh; }
release_build() {
  bash scripts/configure.sh
  cmake --build build
}
release_tests() { ctest --test-dir build --output-on-failure -j "$jobs"; }

# Only what the tests need (no benchmarks), in the program folder bin/linux-x64/asan.
# The options reach the test discovery during the build and every program a test
# starts.
export ASAN_OPTIONS="halt_on_error=1:detect_leaks=1:check_initialization_order=1:strict_init_order=1"
export UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1"
export LSAN_OPTIONS="suppressions=$PWD/tests/sanitizer/lsan.supp:print_suppressions=0"
sanitizer_build() {
  # A tree configured with another compiler would drop the options below on the
  # compiler switch: start it afresh.
  if [ -f build-asan/CMakeCache.txt ] && ! grep -q '^CMAKE_CXX_COMPILER:[A-Z]*=.*clang++' build-asan/CMakeCache.txt; then
    rm -rf build-asan
  fi
  cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=Release -DBRINEMARK_SANITIZE=ON \
    -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ -DBRINEMARK_FUZZ=ON \
    -DBRINEMARK_BENCH=OFF -DBRINEMARK_CONFIG_NAME=asan -DBRINEMARK_TEST_SHARES=1
  cmake --build build-asan
}
# The campaign's windowed runs (most with a headless twin that runs here) are left
# to the release tree: under the sanitizers they are the longest tests by far. The
# main menu's new game in a window stays, its exit-time leak scan on.
sanitizer_tests() {
  # A fixed order by default, so that a run can be repeated; BRINEMARK_TEST_SEED=random
  # draws a new one.
  local seed="${BRINEMARK_TEST_SEED:-7}"
  [ "$seed" = random ] && seed=$((RANDOM % 99999 + 1))
  echo "Tests shuffled with seed $seed (again: BRINEMARK_TEST_SEED=$seed bash scripts/test.sh)"
  export GTEST_SHUFFLE=1 GTEST_RANDOM_SEED="$seed"
  ctest --test-dir build-asan --output-on-failure -j "$jobs" -E 'EndToEnd\.(InAWindow|TheFleetBattleTakesTheSameCourseTwiceInAWindow)'
}
fuzz() { FUZZ_BUILD_DIR=build-asan FUZZ_CONFIGURE=0 bash scripts/fuzz.sh; }

# Setup only installs what is missing: the builds may still work without it.
stage setup setup
stage "release build" release_build
if [ "$passed" = 1 ]; then
  stage "release tests" release_tests
else
  skip "release tests" "no release build"
fi
stage "sanitizer build" sanitizer_build
if [ "$passed" = 1 ]; then
  stage "sanitizer tests" sanitizer_tests
  stage fuzz fuzz
else
  skip "sanitizer tests" "no sanitizer build"
  skip fuzz "no sanitizer build"
fi

echo "== done (at ${SECONDS}s)"
printf '%s\n' "${summary[@]}"
exit "$failed"
