#!/usr/bin/env bash
# Set up a Debian 12 machine, build, then run the program ("run") or the test suite ("test").
set -euo pipefail
cd "$(dirname "$0")/.."

what=${1:-}
case "$what" in run|test) ;; *) echo "usage: $0 run|test" >&2; exit 2;; esac

packages=(cmake g++ make qt6-base-dev libx11-dev libsqlite3-dev libgtest-dev libgmock-dev libbenchmark-dev
          fonts-liberation2 qt6-translations-l10n ccache xvfb xauth xdotool openbox x11-utils)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
if ((${#missing[@]})); then
  sudo=""
  [ "$(id -u)" -eq 0 ] || sudo="sudo"
  $sudo env DEBIAN_FRONTEND=noninteractive apt-get update -q
  $sudo env DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends "${missing[@]}"
fi

jobs=$(nproc 2>/dev/null || echo 2)
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build build -j "$jobs"

if [ "$what" = run ]; then
  exec ./build/velmora
fi
export QT_QPA_PLATFORM=${QT_QPA_PLATFORM:-offscreen}
ctest --test-dir build --output-on-failure -j "$jobs"
