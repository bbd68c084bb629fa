#!/usr/bin/env bash
# The service unit as the server component installs it for a prefix: systemd
# accepts it (systemd-analyze verify, which needs no running systemd), and
# its exposure (systemd-analyze security, offline) is printed and stays at or
# below the figure the README gives.
#   service_unit.sh <build dir> <highest exposure, 0.0 to 10.0>
# Exit 77 (skipped) without systemd-analyze.
set -euo pipefail
build=$1 highest=$2
command -v systemd-analyze >/dev/null || { echo "no systemd-analyze (apt-get install systemd)"; exit 77; }
prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT

# Installed with the library the server needs, so the unit's program runs.
for component in zlq-tc zlqtc_server; do
  cmake --install "$build" --prefix "$prefix" --component "$component" >/dev/null
done
unit=$prefix/lib/systemd/system/zlqtc-server.service
test -f "$unit" || { echo "no unit at $unit" >&2; exit 1; }
grep -qx "ExecStart=$prefix/sbin/zlqtc_server -conf $prefix/etc/zlqtc/zlqtc_server.conf.xml" "$unit" ||
  { echo "$unit does not start the installed server with the installed configuration:" >&2; grep ExecStart "$unit" >&2; exit 1; }

# Any message is a fault: verify warns of unknown keys and bad values
# without failing. man does not look in the prefix for the unit's page.
verify=$(systemd-analyze verify --man=no "$unit" 2>&1) || { echo "$verify" >&2; exit 1; }
[ -z "$verify" ] || { echo "systemd-analyze verify $unit:" >&2; echo "$verify" >&2; exit 1; }

security=$(systemd-analyze security --offline=true "$unit" 2>&1) || { echo "$security" >&2; exit 1; }
grep '✗' <<<"$security" || true
exposure=$(sed -n 's/.*Overall exposure level for zlqtc-server.service: \([0-9.]*\) .*/\1/p' <<<"$security")
[ -n "$exposure" ] || { echo "no exposure figure in:" >&2; echo "$security" >&2; exit 1; }
echo "zlqtc-server.service: exposure $exposure (highest accepted $highest)"
awk -v e="$exposure" -v h="$highest" 'BEGIN { exit !(e <= h) }' ||
  { echo "exposure $exposure is above $highest" >&2; exit 1; }
