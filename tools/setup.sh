#!/usr/bin/env bash
# Installs what the program needs to build and run (and, with --tests, what its
# tests need), through apt-get. Quiet when everything is already there.
set -euo pipefail

packages=(cmake g++ make pkg-config tcl8.6-dev tk8.6-dev libopencv-dev libeigen3-dev rapidjson-dev
          xdg-utils)
if [[ "${1:-}" == "--tests" ]]; then
  packages+=(libgtest-dev libgmock-dev libbenchmark-dev xvfb xauth geographiclib-tools
             libxml2-utils gdal-bin gpsbabel)
fi

missing=()
for p in "${packages[@]}"; do
  status=$(dpkg-query -W -f='${Status}' "$p" 2>/dev/null || true)
  [[ "$status" == "install ok installed" ]] || missing+=("$p")
done
[[ ${#missing[@]} -eq 0 ]] && exit 0

# sudo clears the environment, so the non-interactive front end is passed
# through env on the far side of it.
if [[ $(id -u) -eq 0 ]]; then as_root=(env); else as_root=(sudo env); fi
as_root+=(DEBIAN_FRONTEND=noninteractive)
echo "Installation des paquets manquants : ${missing[*]}"
"${as_root[@]}" apt-get update -qq
"${as_root[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
