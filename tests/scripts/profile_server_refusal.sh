#!/usr/bin/env bash
# scripts/profile-server given a build without the benchmark refuses at once,
# naming the program it lacks and how to build it.
#   profile_server_refusal.sh <source dir>
set -euo pipefail
src=$1
empty=$(mktemp -d)
trap 'rm -rf "$empty"' EXIT
status=0
out=$(bash "$src/scripts/profile-server" "$empty" 2>&1) || status=$?
expected="profile-server: no $empty/bench/bench_server: build it with scripts/bench, or cmake --build $empty --target bench_server"
[ "$status" = 1 ] && [ "$out" = "$expected" ] ||
  { echo "status $status, printed:"; echo "$out"; echo "expected:"; echo "$expected"; exit 1; }
echo "$out"
