#!/bin/sh
# Builds the karv file reader's fuzzer with clang and libFuzzer, outside the CMake build,
# and writes its starting corpus. Run:  fuzz/build.sh OUTDIR  then
#   OUTDIR/fuzz_karvfile OUTDIR/corpus -max_total_time=120
set -eu
here=$(cd "$(dirname "$0")" && pwd)
root=$(dirname "$here")
out=${1:-/tmp/karv-fuzz}
mkdir -p "$out/corpus"
qt=$(pkg-config --cflags --libs Qt6Core Qt6Core5Compat)
core="$root/karv/karvfile.cpp $root/karv/karvstate.cpp $root/karv/textborder.cpp \
      $root/coder/coder.cpp $here/lockpass_fast.cpp"
flags="-std=c++20 -O1 -g -fPIC -I$root"
# shellcheck disable=SC2086
clang++ $flags -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=undefined \
    "$here/fuzz_karvfile.cpp" $core $qt -o "$out/fuzz_karvfile"
# shellcheck disable=SC2086
clang++ $flags "$here/make_seeds.cpp" $core $qt -o "$out/make_seeds"
"$out/make_seeds" "$out/corpus"
