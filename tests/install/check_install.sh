#!/usr/bin/env bash
# Installs the build into a temporary prefix and checks it as a desktop would see it: every
# file in its freedesktop place, a valid desktop entry, karv files known as
# application/x-karv through the installed file-type data, programs that find the installed
# encoder library, and a program compiled against the installed header.
#   check_install.sh BUILD_DIR CMAKE CXX
set -euo pipefail
build=$1 cmake=$2 cxx=$3
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
prefix=$tmp/prefix
fail() { echo "FAIL: $*" >&2; exit 1; }

"$cmake" --install "$build" --prefix "$prefix" >"$tmp/install.log" 2>&1 \
  || { cat "$tmp/install.log" >&2; fail "cmake --install"; }

for f in bin/ordolin bin/karvtool include/coder/coder.h lib/libcoder.so lib/pkgconfig/ordolin-coder.pc \
         share/applications/ordolin.desktop share/icons/hicolor/scalable/apps/ordolin.svg \
         share/mime/packages/ordolin.xml; do
  [[ -e $prefix/$f ]] || fail "not installed: $f"
done
grep -q '<svg' "$prefix/share/icons/hicolor/scalable/apps/ordolin.svg" || fail "the icon is no SVG"

entry=$prefix/share/applications/ordolin.desktop
out=$(desktop-file-validate "$entry" 2>&1) || fail "desktop-file-validate: $out"
[[ -z $out ]] || fail "desktop-file-validate: $out"
for key in 'Name=' 'Name\[ru\]=' 'Comment=' 'Comment\[ru\]=' 'Exec=ordolin %f' 'Icon=ordolin' \
           'MimeType=application/x-karv;'; do
  grep -q "^$key" "$entry" || fail "desktop entry lacks $key"
done

# The file type, asked as a desktop without an environment of its own asks (xdg-mime's
# generic path reads the shared MIME data through the XDG folders).
command -v mimetype >/dev/null || fail "mimetype (libfile-mimeinfo-perl) is missing"
update-mime-database "$prefix/share/mime" 2>/dev/null
printf 'x\r\n' >"$tmp/книги.karv"
printf 'tcpqgml\376!\001\r\n' >"$tmp/no-extension"   # the start of a karv of the current format
for f in "$tmp/книги.karv" "$tmp/no-extension"; do
  type=$(XDG_DATA_HOME=$prefix/share XDG_DATA_DIRS=$prefix/share:/usr/share XDG_CURRENT_DESKTOP=X-Generic \
         xdg-mime query filetype "$f")
  [[ $type == application/x-karv ]] || fail "xdg-mime query filetype $(basename "$f"): $type"
done

# The installed programs use the installed library, without help from the environment.
env -u LD_LIBRARY_PATH "$prefix/bin/karvtool" --help >/dev/null || fail "the installed karvtool does not run"
# ldd's output is taken whole first: grep -q stops reading at its match, and under pipefail
# the broken pipe of a slow ldd would fail the check.
deps=$(ldd "$prefix/bin/ordolin")
grep -q "libcoder.so.2 => $prefix/bin/../lib/" <<<"$deps" \
  || fail "the installed ordolin does not find the installed libcoder: $(grep coder <<<"$deps")"

# The library carries its own version: SONAME libcoder.so.2 since the encoder writes digit
# 119 and the letter љ with new codes, and the pkg-config file gives the same version.
[[ -e $prefix/lib/libcoder.so.2 && -e $prefix/lib/libcoder.so.2.0.0 ]] || fail "libcoder.so.2 is not installed"
soname=$(objdump -p "$prefix/lib/libcoder.so.2.0.0" | awk '$1 == "SONAME" {print $2}')
[[ $soname == libcoder.so.2 ]] || fail "the library's SONAME is $soname, not libcoder.so.2"
[[ $(PKG_CONFIG_PATH=$prefix/lib/pkgconfig pkg-config --modversion ordolin-coder) == 2.0.0 ]] \
  || fail "ordolin-coder.pc does not give the library's version 2.0.0"

# Another program compiles against the installed header and links the installed library.
cat >"$tmp/use.cpp" <<'CPP'
#include <coder/coder.h>
#include <iostream>
int main() { Coder c; std::cout << c.Xxeh(c.Hexx(-1)) << ' ' << c.Plus2(c.Minus2("karv")) << '\n'; }
CPP
flags=$(PKG_CONFIG_PATH=$prefix/lib/pkgconfig pkg-config --cflags --libs ordolin-coder)
# shellcheck disable=SC2086
"$cxx" -std=c++17 "$tmp/use.cpp" $flags -o "$tmp/use" || fail "compiling against the installed header"
[[ $(LD_LIBRARY_PATH=$prefix/lib "$tmp/use") == "-1 karv" ]] || fail "the installed library answers wrongly"
echo "installed and checked in $prefix"
