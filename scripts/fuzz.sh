#!/usr/bin/env bash
# Builds the fuzz targets (fuzz/targets) with clang and libFuzzer in
# build/fuzz and runs each for SECONDS (default 60), one after the other, or
# only the targets named. Each starts from the inputs kept in fuzz/corpus/NAME
# and grows a working corpus in build/fuzz/corpus/NAME. An input that breaks
# a promise is saved in build/fuzz/findings/NAME/ (the findings of
# the target's previous run are cleared first) and makes the script fail;
# once the fault is fixed, copy it to fuzz/corpus/NAME so every test run
# replays it. The last lines give the executions of each target.
#
#   scripts/fuzz.sh [SECONDS] [NAME...]     (names: ActionData Encoding JsonEdit Path Rule UpdateCycle XmlEdit)
#   MORVANE_FUZZ_JOBS=N runs N targets at a time (default 1).
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
seconds="${1:-60}"
shift || true
build="$root/build/fuzz"
jobs="${MORVANE_FUZZ_JOBS:-1}"

"$root/scripts/setup.sh" >/dev/null
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_C_COMPILER=clang-14 -DCMAKE_CXX_COMPILER=clang++-14 \
  -DMORVANE_FUZZ=ON -DMORVANE_SANITIZE=OFF -DMORVANE_BUILD_TESTS=OFF >/dev/null

if [ "$#" -gt 0 ]; then
  names=("$@")
else
  names=()
  for f in "$root"/fuzz/targets/*Fuzz.cpp; do
    n="$(basename "$f" .cpp)"
    names+=("${n%Fuzz}")
  done
fi
cmake --build "$build" -j "$(nproc)" --target "${names[@]/#/fuzz_}" >/dev/null

run_one() {
  local name="$1" work="$build/corpus/$1" found="$build/findings/$1"
  rm -rf "$found"
  mkdir -p "$work" "$found"
  # Inputs are kept short: the targets cut them into small files, patterns
  # and texts, and longer ones only slow the search down. A pattern that
  # repeats a repetition runs to the matcher's step limit before it is
  # refused, which takes many seconds under the fuzzer's instrumentation:
  # only a minute is a timeout. The search runs in
  # a child process that is restarted after a finding, so one fault does not
  # end the run and every finding of the whole time is kept.
  local code=0
  "$build/fuzz/fuzz_$name" "$work" "$root/fuzz/corpus/$name" \
    -fork=1 -ignore_crashes=1 -ignore_timeouts=1 -ignore_ooms=1 \
    -max_total_time="$seconds" -max_len=512 -timeout=60 -rss_limit_mb=2048 \
    -artifact_prefix="$found/" >"$build/$name.log" 2>&1 || code=$?
  echo "$code" >"$build/$name.exit"
}

mkdir -p "$build"
status=0
pids=()
for name in "${names[@]}"; do
  run_one "$name" &
  pids+=("$!")
  if [ "${#pids[@]}" -ge "$jobs" ]; then
    wait "${pids[0]}" || true
    pids=("${pids[@]:1}")
  fi
done
for pid in "${pids[@]}"; do wait "$pid" || true; done

for name in "${names[@]}"; do
  runs="$(sed -n 's/^#\([0-9]*\): cov.*/\1/p' "$build/$name.log" | tail -n 1)"
  # Slow inputs are noted in the log, not counted: only a crash, a broken
  # promise, a leak, a timeout or running out of memory is a finding.
  findings="$(find "$build/findings/$name" -type f ! -name 'slow-unit-*' | wc -l)"
  echo "fuzz $name: ${runs:-?} executions in ${seconds} s, $findings finding(s)"
  if [ "$findings" -gt 0 ] || [ "$(cat "$build/$name.exit")" != 0 ]; then
    echo "  see $build/$name.log and $build/findings/$name/"
    status=1
  fi
done
exit "$status"
