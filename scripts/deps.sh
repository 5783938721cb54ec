#!/usr/bin/env bash
# Installs the Debian packages the build and the tests need, and only those
# that are missing. Prints what it installs. Runs apt-get directly as root,
# through sudo otherwise.
set -euo pipefail

PACKAGES=(
  build-essential cmake pkg-config
  libgtest-dev libgmock-dev libbenchmark-dev
  libzstd-dev zlib1g-dev libcli11-dev
  libsdl2-dev libx11-dev libfreetype-dev libfontconfig-dev libpng-dev fonts-dejavu-core
  xvfb xauth xdotool
  clang libclang-rt-14-dev
)

missing=()
for p in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  echo "deps: all build packages are present"
  exit 0
fi

echo "deps: installing ${missing[*]}"
if [ "$(id -u)" -eq 0 ]; then
  SUDO=()
elif command -v sudo >/dev/null 2>&1; then
  SUDO=(sudo)
else
  echo "deps: missing packages (${missing[*]}) and neither root nor sudo is available" >&2
  exit 1
fi
export DEBIAN_FRONTEND=noninteractive
"${SUDO[@]}" apt-get update -q || echo "deps: apt-get update failed, trying the cached lists"
"${SUDO[@]}" apt-get install -y -q --no-install-recommends "${missing[@]}"
