#!/usr/bin/env bash
# scripts/testnet brings the test network up with its emulator, reports what
# it made, and takes everything down again. Exit 77 = skipped.
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
export DSPSIM=$1
[[ $(id -u) -eq 0 ]] || { echo "needs root"; exit 77; }
if ip netns list | grep -qw zlqnet-host; then echo "a test network is already up"; exit 77; fi
trap 'bash "$root/scripts/testnet" down >/dev/null 2>&1 || true' EXIT

out=$(bash "$root/scripts/testnet" up 3)
echo "$out"
grep -q '^host interface: *zlqh0 .*ipv4 10.77.0.1/24' <<<"$out"
[[ $(grep -c '^module ' <<<"$out") -eq 3 ]]
ip -n zlqnet-host -br addr show zlqh0 | grep -q '10.77.0.1/24'
ip -n zlqnet-dsp link show zlqd0 | grep -q PROMISC

reply=$(bash "$root/scripts/testnet" ask count 2)
grep -q '^terms 0$' <<<"$reply"
if bash "$root/scripts/testnet" ask count 3 >/dev/null; then echo "a request for module 3 must fail"; exit 1; fi

if bash "$root/scripts/testnet" up 1 >/dev/null 2>&1; then echo "a second up must refuse"; exit 1; fi
bash "$root/scripts/testnet" down
if ip netns list | grep -qE 'zlqnet-(host|dsp)'; then echo "namespaces left behind"; exit 1; fi
if [[ -e /run/zlq-testnet/dspsim.sock ]]; then echo "control socket left behind"; exit 1; fi

if bash "$root/scripts/testnet" up 2 --bogus >/dev/null 2>&1; then echo "an unknown option must refuse"; exit 1; fi
out=$(bash "$root/scripts/testnet" up 2 --parallel)
grep -q '^emulator threads: *one per module' <<<"$out"
bash "$root/scripts/testnet" ask count 1 | grep -q '^terms 0$'
bash "$root/scripts/testnet" down >/dev/null
echo "testnet script: passed"
