#!/usr/bin/env bash
# Installs the Debian 12 packages the game needs to build, run and test (python3 runs the content
# generators under scripts/level/ and the check that content/ is what they write).
set -euo pipefail
PKGS=(build-essential cmake ninja-build pkg-config libsdl2-dev libepoxy-dev libbullet-dev librecast-dev
      libimgui-dev libsqlite3-dev nlohmann-json3-dev libglm-dev libstb-dev libfontconfig-dev
      fonts-dejavu-core libgtest-dev libgmock-dev libbenchmark-dev libgl1-mesa-dri libegl-mesa0
      xvfb xauth python3)
missing=()
for p in "${PKGS[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi
if [ "$(id -u)" -eq 0 ]; then
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -q
  apt-get install -y -q --no-install-recommends "${missing[@]}"
else
  echo "Missing packages. Run as root:" >&2
  echo "  sudo apt-get install -y ${missing[*]}" >&2
  exit 1
fi
