#!/usr/bin/env bash
# Installs the build tree into a temporary prefix and builds the examples
# there as an application would: installed headers and libraries only, found
# through pkg-config; then checks where the server and its configuration go.
#   install_tree.sh <build dir> <source dir> <C compiler> [extra C flags...]
set -euo pipefail
export LC_ALL=C # one collation for sort and join
build=$1 src=$2 cc=$3
shift 3
prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT

cmake --install "$build" --prefix "$prefix" >/dev/null
pcdir=$(dirname "$(find "$prefix" -name zlq-tc.pc)")
export PKG_CONFIG_PATH=$pcdir PKG_CONFIG_LIBDIR=$pcdir

# Only what is installed: nothing of the source tree on the include path.
# Linked as the README says for a prefix of one's own: a run path from pkg-config.
# The gateway example builds from the copy its -dev component installs, beside
# the configuration sequence and the manual page.
mgdoc=$prefix/share/doc/libzlq-mg-dev
for f in "$mgdoc/configuring.md" "$mgdoc/examples/mg_gateway.c" "$mgdoc/examples/mgc_controller.escript" \
         "$prefix/share/man/man3/zlq_mg.3.gz"; do
  test -s "$f" || { echo "not installed: $f" >&2; exit 1; }
done
for pair in zlq-tc:"$src/examples/library_mode.c" zlq_mg:"$mgdoc/examples/mg_gateway.c" \
            zlqtc_node:"$src/examples/node_client.c"; do
  pkg=${pair%%:*} source=${pair#*:}
  example=$(basename "$source" .c)
  # shellcheck disable=SC2046
  "$cc" -Wall -Werror "$@" -o "$prefix/$example" "$source" \
    $(pkg-config --cflags --libs "$pkg") -Wl,-rpath,"$(pkg-config --variable=libdir "$pkg")"
done

# Each component installs alone, and no file belongs to two of them, so their
# packages install side by side. The client example builds from the
# zlqtc_node library and its -dev component alone.
components=(zlq-tc zlq-tc-dev zlqtc_node zlqtc_node-dev zlq_mg zlq_mg-dev dspsim zlqtc_server)
for component in "${components[@]}"; do
  cmake --install "$build" --prefix "$prefix/c/$component" --component "$component" >/dev/null
  (cd "$prefix/c/$component" && find . ! -type d)
done | sort | uniq -d >"$prefix/shared.txt"
if [ -s "$prefix/shared.txt" ]; then
  echo "installed by more than one component:" >&2
  cat "$prefix/shared.txt" >&2
  exit 1
fi
cmake --install "$build" --prefix "$prefix/c/zlqtc_node" --component zlqtc_node-dev >/dev/null
nodepc=$(dirname "$(find "$prefix/c/zlqtc_node" -name zlqtc_node.pc)")
# shellcheck disable=SC2046
"$cc" -Wall -Werror "$@" -o "$prefix/node_client_alone" "$src/examples/node_client.c" \
  $(PKG_CONFIG_PATH=$nodepc PKG_CONFIG_LIBDIR=$nodepc pkg-config --cflags --libs zlqtc_node)

# Every installed header compiles on its own from the installed tree; the
# compiler lists the functions each one declares (GCC's -aux-info).
"$cc" -fsyntax-only -x c /dev/null -aux-info "$prefix/aux.txt" ||
  { echo "$cc cannot list declarations (-aux-info): use GCC" >&2; exit 1; }
cflags="$(pkg-config --cflags zlq-tc zlq_mg zlqtc_node)"
includedir=$(pkg-config --variable=includedir zlq_mg | tr -s /) # as the compiler names files
declared=$prefix/declared.txt
(cd "$prefix/include" && find . -name '*.h' | sed 's|^\./||') | while read -r header; do
  # shellcheck disable=SC2086
  printf '#include <%s>\n' "$header" |
    "$cc" -Wall -Werror "$@" $cflags -fsyntax-only -x c - -aux-info "$prefix/aux.txt" ||
    { echo "installed header $header does not compile alone" >&2; exit 1; }
  # Lines read "/* <file>:<line>:NC */ extern <type> <name> (<params>);".
  # Installed headers only; static inlines (not extern) bring their body.
  awk -v dir="$includedir/" 'index($0, "/* " dir) == 1 && / \*\/ extern / {
      file = substr($0, 4 + length(dir)); sub(/:.*/, "", file)
      decl = $0; sub(/^.* \*\/ extern /, "", decl); sub(/ \(.*/, "", decl)
      n = split(decl, word, /[ *]+/); print word[n], file
    }' "$prefix/aux.txt" >>"$declared"
done

# An application that calls what an installed header declares must link:
# every such function is exported by an installed library.
nm -D --defined-only "$(pkg-config --variable=libdir zlq-tc)"/*.so | awk 'NF == 3 { sub(/@.*/, "", $3); print $3 }' | sort -u >"$prefix/exported.txt"
sort -u "$declared" | sort -k1,1 | join -v1 - "$prefix/exported.txt" >"$prefix/unexported.txt"
if [ -s "$prefix/unexported.txt" ]; then
  echo "installed headers declare functions no installed library exports (function header):" >&2
  cat "$prefix/unexported.txt" >&2
  exit 1
fi

# The gateway runs from the installed library alone, for one second.
env -u LD_LIBRARY_PATH "$prefix/mg_gateway" 127.0.0.1 9 127.0.0.1 0 --seconds 1 >/dev/null
test -x "$prefix/bin/dspsim"

# The server goes to sbin and its sample configuration below the system
# configuration directory: <prefix>/etc, but /etc for the prefix /usr, which
# makes it the server's default -conf. Installing again keeps an edited one.
sample=$src/server/zlqtc_server.conf.xml root=$prefix/root
# The server finds the libraries beside it wherever the tree lies (the /usr
# tree below runs from DESTDIR): its one run path is relative to it, nothing
# of the build tree. Without LD_LIBRARY_PATH it gets to its own command line:
# -h is no option, so it prints the usage and ends with status 1.
to_libdir=$(realpath --relative-to="$prefix/sbin" "$(pkg-config --variable=libdir zlq-tc)")
check_server() {
  local server=$1 runpath status=0
  runpath=$(readelf -d "$server" | sed -n 's/.*(R\(UN\)\{0,1\}PATH).*: \[\(.*\)\]$/\2/p')
  [ "$runpath" = "\$ORIGIN/$to_libdir" ] ||
    { echo "$server: run path [$runpath], not [\$ORIGIN/$to_libdir]" >&2; exit 1; }
  env -u LD_LIBRARY_PATH "$server" -h >"$prefix/usage.txt" 2>&1 || status=$?
  [ "$status" = 1 ] && grep -q '^\* Program usage:' "$prefix/usage.txt" ||
    { echo "$server -h: status $status, no usage:" >&2; cat "$prefix/usage.txt" >&2; exit 1; }
}
# The server component needs only libzlq-tc's library component beside it.
cmake --install "$build" --prefix "$prefix/c/zlqtc_server" --component zlq-tc >/dev/null
check_server "$prefix/c/zlqtc_server/sbin/zlqtc_server"
# DESTDIR (- none) prefix   server                       configuration
while read -r destdir to server conf; do
  [ "$destdir" = - ] && destdir=
  DESTDIR=$destdir cmake --install "$build" --prefix "$to" >/dev/null </dev/null
  test -x "$server" || { echo "install to $to: no server at $server" >&2; exit 1; }
  check_server "$server"
  cmp "$sample" "$conf" || { echo "install to $to: no sample configuration at $conf" >&2; exit 1; }
  echo '<!-- edited -->' >>"$conf"
  cp "$conf" "$prefix/edited.xml"
  DESTDIR=$destdir cmake --install "$build" --prefix "$to" >/dev/null </dev/null
  cmp "$prefix/edited.xml" "$conf" || { echo "install to $to overwrote the edited $conf" >&2; exit 1; }
done <<EOF
-                  $prefix  $prefix/sbin/zlqtc_server    $prefix/etc/zlqtc/zlqtc_server.conf.xml
$root              /usr     $root/usr/sbin/zlqtc_server  $root/etc/zlqtc/zlqtc_server.conf.xml
EOF
echo "installed tree: examples built, mg_gateway ran, server runs from it, configuration in place"
