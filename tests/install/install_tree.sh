#!/usr/bin/env bash
# Installs the build tree into a temporary prefix and builds the examples
# there as an application would: installed headers and libraries only, found
# through pkg-config.
#   install_tree.sh <build dir> <source dir> <C compiler> [extra C flags...]
set -euo pipefail
build=$1 src=$2 cc=$3
shift 3
prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT

cmake --install "$build" --prefix "$prefix" >/dev/null
pcdir=$(dirname "$(find "$prefix" -name zlq-tc.pc)")
export PKG_CONFIG_PATH=$pcdir PKG_CONFIG_LIBDIR=$pcdir

# Only what is installed: nothing of the source tree on the include path.
for pair in zlq-tc:library_mode zlq_mg:mg_gateway zlqtc_node:node_client; do
  pkg=${pair%%:*} example=${pair#*:}
  # shellcheck disable=SC2046
  "$cc" -Wall -Werror "$@" -o "$prefix/$example" "$src/examples/$example.c" \
    $(pkg-config --cflags --libs "$pkg")
done

# Every installed header compiles on its own from the installed tree.
cflags="$(pkg-config --cflags zlq-tc zlq_mg zlqtc_node)"
(cd "$prefix/include" && find . -name '*.h' | sed 's|^\./||') | while read -r header; do
  # shellcheck disable=SC2086
  printf '#include <%s>\n' "$header" | "$cc" -Wall -Werror "$@" $cflags -fsyntax-only -x c - ||
    { echo "installed header $header does not compile alone" >&2; exit 1; }
done

# The gateway runs from the installed library alone, for one second.
LD_LIBRARY_PATH=$(pkg-config --variable=libdir zlq_mg) "$prefix/mg_gateway" 1 >/dev/null
test -x "$prefix/bin/dspsim"
echo "installed tree: examples built and mg_gateway ran"
