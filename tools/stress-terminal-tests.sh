#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Runs the pseudo-terminal and real-terminal tests (rawhist_tune, rawhist_replies,
# graphics_terminals, rawhist_graphics) ROUNDS times (default 4) in a build
# folder already built, with every core kept busy by a loop of the shell's,
# so that anyone can show that they do not fail by chance on a busy machine.
# Prints a table of the runs and exits 1 if any failed or was skipped.
# Builds nothing itself. Each run's output is kept in BUILD/stress-logs/.
#
#   tools/stress-terminal-tests.sh BUILD_FOLDER [ROUNDS]
set -u
if [ $# -lt 1 ] || [ $# -gt 2 ]; then
  echo "usage: $0 BUILD_FOLDER [ROUNDS]" >&2
  exit 2
fi
build=$1
rounds=${2:-4}
case $rounds in
  '' | *[!0-9]* | 0) echo "$0: ROUNDS must be a whole number above 0, not '$rounds'" >&2; exit 2 ;;
esac
if [ ! -f "$build/CTestTestfile.cmake" ]; then
  echo "$0: $build: no tests configured there (build it first)" >&2
  exit 2
fi
tests=(rawhist_tune rawhist_replies graphics_terminals rawhist_graphics)
logs=$build/stress-logs
mkdir -p "$logs" || exit 2

# The busy loops, ended however this script ends.
busy=()
stop_busy() {
  if [ ${#busy[@]} -gt 0 ]; then
    kill "${busy[@]}" 2>/dev/null
    wait "${busy[@]}" 2>/dev/null
  fi
  busy=()
}
trap stop_busy EXIT
trap 'exit 130' INT
trap 'exit 143' TERM
cores=$(getconf _NPROCESSORS_ONLN 2>/dev/null || echo 2)
for ((i = 0; i < cores; i++)); do
  sh -c 'while :; do :; done' &
  busy+=($!)
done
echo "$cores busy loops running; $rounds rounds of ${tests[*]}"

declare -A result
failed=0
for ((round = 1; round <= rounds; round++)); do
  for name in "${tests[@]}"; do
    log=$logs/$name-$round.log
    start=$SECONDS
    ctest --test-dir "$build" --output-on-failure --no-tests=error -R "^$name\$" >"$log" 2>&1
    status=$?
    took=$((SECONDS - start))
    if [ $status -ne 0 ]; then
      cell="FAIL"
    elif grep -q -- '\*\*\*Skipped' "$log"; then
      cell="skip"  # the test did not run: no proof either way
    else
      cell="pass"
    fi
    result[$name,$round]="$cell ${took}s"
    if [ "$cell" = pass ]; then
      echo "round $round: $name: pass in ${took}s"
    else
      failed=$((failed + 1))
      echo "round $round: $name: $cell in ${took}s, see $log"
    fi
  done
done
stop_busy

echo
printf '%-20s' test
for ((round = 1; round <= rounds; round++)); do printf '%-11s' "round $round"; done
echo
for name in "${tests[@]}"; do
  printf '%-20s' "$name"
  for ((round = 1; round <= rounds; round++)); do printf '%-11s' "${result[$name,$round]}"; done
  echo
done
runs=$((rounds * ${#tests[@]}))
echo "passed $((runs - failed)) of $runs runs with $cores busy loops"
[ $failed -eq 0 ]
