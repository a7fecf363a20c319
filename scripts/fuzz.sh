#!/usr/bin/env bash
# Builds the libFuzzer targets (tests/fuzz/*.cpp) with clang in their own build tree
# and runs each briefly on its seed corpus (tests/fuzz/corpus/<target>/, plus the
# optional dictionary tests/fuzz/<target>.dict). Any crash, sanitizer report, leak,
# timeout or oversized allocation fails the run; the input is kept as an artifact.
# Targets that read game objects write their seeds again from the objects' own
# writers with FUZZ_WRITE_SEEDS=<folder> <target>.
#   FUZZ_BUILD_DIR   build tree (default build-fuzz)
#   FUZZ_SECONDS     run time of each target without a budget of its own (default 10)
#   FUZZ_SECONDS_<target>  run time of that one target, over its own budget
#   FUZZ_TARGETS     space-separated subset of targets, the only ones built (default all)
#   FUZZ_JOBS        targets run at once (default: the number of cores)
#   FUZZ_CONFIGURE   0: build in the tree as it is configured (a sanitizer tree made
#                    with clang and -DBRINEMARK_FUZZ=ON, as scripts/test.sh does)
# A slow target (one that starts a campaign per input) names its own budget in a
# line "// fuzz-seconds: N" of its source. Each target runs in a folder of its own in
# the build tree, so whatever it writes beside it stays out of the source tree.
set -euo pipefail
cd "$(dirname "$0")/.."
root="$PWD"
bash scripts/setup.sh
build="${FUZZ_BUILD_DIR:-build-fuzz}"
seconds="${FUZZ_SECONDS:-10}"

if [ "${FUZZ_CONFIGURE:-1}" != 0 ]; then
  cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
    -DBRINEMARK_FUZZ=ON -DBRINEMARK_TESTS=OFF -DBRINEMARK_BENCH=OFF \
    -DBRINEMARK_CONFIG_NAME="$(basename "$build")" >/dev/null
fi
if [ -n "${FUZZ_TARGETS:-}" ]; then
  read -r -a targets <<<"$FUZZ_TARGETS"
  cmake --build "$build" --target "${targets[@]}"
else
  cmake --build "$build" --target fuzz_all
  targets=()
  for src in tests/fuzz/*.cpp; do targets+=("$(basename "$src" .cpp)"); done
fi

mkdir -p "$build/fuzz-logs" "$build/artifacts"
rm -f "$build"/fuzz-logs/*.status
# The targets run in folders of their own: every path they are given is absolute.
build="$(cd "$build" && pwd)"

# A target's run time: FUZZ_SECONDS_<target>, else its own "fuzz-seconds" line,
# else FUZZ_SECONDS.
budget_of() {
  local name="$1" own=""
  local override="FUZZ_SECONDS_$name"
  if [ -n "${!override:-}" ]; then
    echo "${!override}"
    return
  fi
  [ -f "$root/tests/fuzz/$name.cpp" ] &&
    own="$(sed -n 's|^// fuzz-seconds: *\([0-9][0-9]*\).*|\1|p' "$root/tests/fuzz/$name.cpp" | head -n 1)"
  echo "${own:-$seconds}"
}
# One target's run; its verdict goes to a file beside its log.
run_target() {
  local name="$1"
  local exe="$build/tests/fuzz/$name"
  local seeds="$root/tests/fuzz/corpus/$name"
  local work="$build/corpus/$name"
  local log="$build/fuzz-logs/$name.log"
  local here="$build/fuzz-run/$name"
  mkdir -p "$work" "$here"
  local args=(-max_total_time="$(budget_of "$name")" -timeout=10 -rss_limit_mb=512 -malloc_limit_mb=256
              -artifact_prefix="$build/artifacts/$name-" -print_final_stats=1)
  [ -f "$root/tests/fuzz/$name.dict" ] && args+=(-dict="$root/tests/fuzz/$name.dict")
  [ -d "$seeds" ] || echo "fuzz: $name has no seed corpus in tests/fuzz/corpus/$name" >&2
  # New inputs go to the build tree; the committed seeds are only read.
  local corpora=("$work")
  [ -d "$seeds" ] && corpora+=("$seeds")
  if (cd "$here" && "$exe" "${args[@]}" "${corpora[@]}") >"$log" 2>&1; then
    echo ok >"$build/fuzz-logs/$name.status"
  else
    echo failed >"$build/fuzz-logs/$name.status"
  fi
}

# The targets run side by side, one a core: each has its own time, so the run takes
# the time of a few targets, not of all of them in turn.
at_once="${FUZZ_JOBS:-$(nproc)}"
for name in "${targets[@]}"; do
  while [ "$(jobs -rp | wc -l)" -ge "$at_once" ]; do wait -n || true; done
  run_target "$name" &
done
wait

passed=0
failed=0
for name in "${targets[@]}"; do
  log="$build/fuzz-logs/$name.log"
  if [ "$(cat "$build/fuzz-logs/$name.status" 2>/dev/null)" = ok ]; then
    echo "fuzz: $name ok ($(grep -m1 -o 'stat::number_of_executed_units: *[0-9]*' "$log" | grep -o '[0-9]*$' || echo '?') runs in $(budget_of "$name")s)"
    passed=$((passed + 1))
  else
    echo "fuzz: $name FAILED; the end of $log:" >&2
    tail -n 60 "$log" >&2
    failed=$((failed + 1))
  fi
done
echo "fuzz: $passed passed, $failed failed"
[ "$failed" -eq 0 ]
