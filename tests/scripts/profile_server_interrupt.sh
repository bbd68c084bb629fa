#!/usr/bin/env bash
# scripts/profile-server interrupted as from a terminal (SIGINT to its process
# group) while the server it started brings modules up: it ends with status
# 130, nothing it started runs on, and its test network is gone.
#   profile_server_interrupt.sh <source dir> <build dir with bench_server>
# Needs root; exit 77 (skipped) otherwise.
set -euo pipefail
src=$1 build=$2
[ "$(id -u)" = 0 ] || { echo "needs root (test network)"; exit 77; }
command -v perf >/dev/null || { echo "no perf: run scripts/setup" >&2; exit 1; }
log=$(mktemp)
trap 'rm -f "$log"' EXIT
fail() { echo "$*" >&2; cat "$log" >&2; exit 1; }

# Job control: the script runs in a process group of its own, as a terminal's
# foreground job would, and does not inherit an ignored SIGINT.
set -m
bash "$src/scripts/profile-server" "$build" >"$log" 2>&1 &
script=$!
set +m
bench= server=
for _ in $(seq 600); do
  [ -n "$bench" ] || bench=$(pgrep -P "$script" -x bench_server | head -1 || true)
  [ -z "$bench" ] || server=$(pgrep -P "$bench" -x zlqtc_server | head -1 || true)
  [ -n "$server" ] && break
  kill -0 "$script" 2>/dev/null || fail "profile-server ended before its server started"
  sleep 0.1
done
[ -n "$server" ] || { kill -KILL -- -"$script" 2>/dev/null; fail "no server started in 60 s"; }
started=$(pgrep -g "$bench" | tr '\n' ' ')
namespaces() { ip netns list | awk -v b="$bench" '$1 ~ "^zlq[hp]" b "_" { print $1 }'; }
[ -n "$(namespaces)" ] || fail "no namespaces of bench_server $bench seen"

kill -INT -- -"$script"
status=0
wait "$script" || status=$?
[ "$status" = 130 ] || fail "profile-server ended with status $status, not 130"
left=()
for pid in $started; do kill -0 "$pid" 2>/dev/null && left+=("$(ps -o comm= -p "$pid") $pid"); done
[ ${#left[@]} = 0 ] || fail "still running: ${left[*]}"
[ -z "$(namespaces)" ] || fail "namespaces left: $(namespaces | tr '\n' ' ')"
echo "interrupted: stopped $started and removed its namespaces"
