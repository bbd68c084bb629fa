#!/usr/bin/env bash
# The Debian packages of a build: cpack makes one per install component;
# lintian finds no error in them and no warning beyond those the README
# lists; dpkg installs them, keeps an edited configuration on a reinstall;
# the installed server starts as its unit runs it; and a purge leaves nothing
# of ours behind.
#   debian_packages.sh <build dir> <the prefix the build was configured for>
# Needs root (dpkg). Exit 77 (skipped) when not root or when a package of
# ours is installed already: the test would remove it.
set -euo pipefail
build=$1 configured_prefix=$2
[ "$(id -u)" = 0 ] || { echo "needs root (dpkg)"; exit 77; }
for tool in cpack lintian dpkg-shlibdeps setpriv unshare systemd-analyze; do
  command -v "$tool" >/dev/null || { echo "no $tool: run scripts/setup" >&2; exit 1; }
done

packages=(libzlq-tc1 libzlq-tc-dev libzlqtc-node1 libzlqtc-node-dev libzlq-mg1 libzlq-mg-dev zlq-dspsim zlqtc-server)
installed() { dpkg-query -W -f '${db:Status-Abbrev}' "$1" 2>/dev/null | grep -q '^.[^n]'; }
# Lintian's warnings that remain, each with its reason in the README; the
# .pc files are in the multiarch directory only when the build is
# configured for /usr.
accepted=(maintscript-calls-ldconfig initial-upload-closes-no-bugs)
[[ $configured_prefix =~ ^/usr/*$ ]] || accepted+=(pkg-config-unavailable-for-cross-compilation)

work=$(mktemp -d)
# Another run of this test (another build on this machine) waits for this one.
exec 9>/run/lock/zlqtc-debian-packages-test.lock
flock 9
cleanup() {
  for package in "${packages[@]}"; do
    installed "$package" && dpkg --purge "$package" >/dev/null 2>&1 || true
  done
  rm -rf "$work"
}
for package in "${packages[@]}"; do
  if installed "$package"; then
    echo "$package is installed on this machine: not touched"
    rm -rf "$work"
    exit 77
  fi
done
trap cleanup EXIT
fail() { echo "$*" >&2; exit 1; }

cpack -G DEB --config "$build/CPackConfig.cmake" -B "$work" >"$work/cpack.txt" 2>&1 ||
  { cat "$work/cpack.txt" >&2; fail "cpack failed"; }
debs=()
for package in "${packages[@]}"; do
  deb=$(echo "$work/${package}_"*.deb)
  [ -f "$deb" ] || fail "cpack made no package $package: $(ls "$work")"
  debs+=("$deb")
done
echo "packages: ${packages[*]}"

lintian --tag-display-limit 0 "${debs[@]}" >"$work/lintian.txt" 2>/dev/null || true
sort "$work/lintian.txt" | uniq -c
errors=$(grep -c '^E:' "$work/lintian.txt" || true)
unexpected=$(grep '^W:' "$work/lintian.txt" | grep -v -w -F "$(printf '%s\n' "${accepted[@]}")" || true)
[ "$errors" = 0 ] || fail "lintian: $errors errors"
[ -z "$unexpected" ] || fail "lintian warnings the README does not list: $unexpected"
echo "lintian: no error; warnings only of ${accepted[*]}"

# Every path in the packages that this machine does not have yet is ours.
for deb in "${debs[@]}"; do dpkg-deb -c "$deb" | awk '{ print substr($6, 2) }'; done | sed 's|/$||' | grep . |
  sort -u >"$work/paths.txt"
ours=()
while read -r path; do [ -e "$path" ] || [ -L "$path" ] || ours+=("$path"); done <"$work/paths.txt"

dpkg -i "${debs[@]}" >"$work/dpkg.txt" 2>&1 || { cat "$work/dpkg.txt" >&2; fail "dpkg -i failed"; }
conf=/etc/zlqtc/zlqtc_server.conf.xml
unit=$(grep -E '/systemd/system/zlqtc-server.service$' "$work/paths.txt")
[ -f "$unit" ] || fail "no unit $unit"
dpkg-query -W -f '${Conffiles}\n' zlqtc-server | grep -q " $conf " || fail "$conf is no conffile"
getent passwd zlqtc | grep -q ':/usr/sbin/nologin$' || fail "no service user zlqtc: $(getent passwd zlqtc)"
verify=$(systemd-analyze verify "$unit" 2>&1) && [ -z "$verify" ] || fail "systemd-analyze verify $unit: $verify"

# An edited configuration survives a reinstall.
echo '<!-- edited -->' >>"$conf"
cp "$conf" "$work/edited.xml"
dpkg -i "$(echo "$work"/zlqtc-server_*.deb)" >"$work/dpkg.txt" 2>&1 || { cat "$work/dpkg.txt" >&2; fail "reinstall failed"; }
cmp -s "$conf" "$work/edited.xml" || fail "the reinstall replaced the edited $conf"

# The installed server as its unit runs it (user, capabilities, command), in
# a network of its own with the interface the configuration names and no
# module behind it: it reads its configuration and ends for want of a module.
command=$(sed -n 's/^ExecStart=//p' "$unit")
caps=$(sed -n 's/^AmbientCapabilities=//p' "$unit" | tr 'A-Z ' 'a-z,' | sed 's/cap_/+/g')
user=$(sed -n 's/^User=//p' "$unit")
status=0
timeout 60 unshare --net bash -c "
  ip link set lo up && ip link add zlqh0 type veth peer name zlqh0p &&
  ip addr add 10.77.0.1/24 dev zlqh0 && ip link set zlqh0 up &&
  exec setpriv --reuid=$user --regid=$user --clear-groups --nnp --inh-caps=-all,$caps --ambient-caps=-all,$caps \
    --bounding-set=-all,$caps $command" >"$work/server.txt" 2>&1 || status=$?
grep -q 'Error: no module found behind the configured interfaces (zlqh0): the server ends' "$work/server.txt" &&
  [ "$status" = 255 ] || { cat "$work/server.txt" >&2; fail "the installed server: status $status"; }
echo "installed server: ran as $user with $caps, read $conf, ended for want of a module"

dpkg --purge "${packages[@]}" >"$work/dpkg.txt" 2>&1 || { cat "$work/dpkg.txt" >&2; fail "dpkg --purge failed"; }
left=()
for package in "${packages[@]}"; do installed "$package" && left+=("package $package"); done
for path in "${ours[@]}"; do
  if [ -e "$path" ] || [ -L "$path" ]; then left+=("$path"); fi
done
getent passwd zlqtc >/dev/null && left+=("user zlqtc")
getent group zlqtc >/dev/null && left+=("group zlqtc")
for state in /var/lib/systemd/deb-systemd-helper-enabled /var/lib/systemd/deb-systemd-helper-masked; do
  [ -d "$state" ] && left+=($(find "$state" -name '*zlqtc*'))
done
[ ${#left[@]} = 0 ] || fail "left after the purge: ${left[*]}"
echo "purged: nothing of ours left"
