#!/usr/bin/env bash
# Installs the Debian 12 packages the build, the show and the tests need,
# when any is missing. Uses sudo when not run as root.
set -euo pipefail
PKGS=(build-essential cmake ninja-build pkg-config git python3
      libgtest-dev libgmock-dev libbenchmark-dev
      nlohmann-json3-dev libsndfile1-dev libsamplerate0-dev libsdl2-dev libpng-dev
      libvulkan-dev vulkan-validationlayers mesa-vulkan-drivers
      glslang-dev glslang-tools spirv-tools libspirv-cross-c-shared-dev
      xvfb xauth libx11-dev)
missing=()
for p in "${PKGS[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  SUDO=""
  [ "$(id -u)" -ne 0 ] && SUDO="sudo"
  echo "setup: installing ${missing[*]}"
  $SUDO apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq "${missing[@]}"
fi
