#!/usr/bin/env bash
# Installs what the build needs (Debian/Ubuntu packages), then configures and builds into build/:
# the targets named as arguments (and what they need), or everything.
set -euo pipefail
cd "$(dirname "$0")/.."

packages=(cmake ninja-build g++ pkg-config ccache qt6-base-dev qt6-5compat-dev libsodium-dev
          qt6-translations-l10n libgl-dev xvfb xauth python3
          desktop-file-utils xdg-utils shared-mime-info libfile-mimeinfo-perl
          dbus at-spi2-core python3-pyatspi gir1.2-atspi-2.0 openbox xdotool x11-utils
          x11-xkb-utils xkb-data)
# The image plugins read WebP and TIFF pictures besides Qt's own formats.
packages+=(qt6-image-formats-plugins)
# For the benchmarks only: sqlite3 is the reference of the load figure.
packages+=(libsqlite3-dev)
# For the tests of the PDF output: pdftotext and pdfimages read it back.
packages+=(poppler-utils)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
if [[ ${#missing[@]} -gt 0 ]]; then
  sudo=; [[ $(id -u) == 0 ]] || sudo=sudo
  echo "Installing: ${missing[*]}"
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE="${BUILD_TYPE:-RelWithDebInfo}" >/dev/null
cmake --build build -j "$(nproc)" ${1:+--target "$@"}
