#!/usr/bin/env bash
# Installs what the build, the tests and the dev chain need on a fresh Debian 12 machine.
# Safe to run again: it only installs what is missing.
set -euo pipefail
cd "$(dirname "$0")/.."

packages=(
  cmake ninja-build g++ pkg-config git ca-certificates util-linux curl
  libgtest-dev libgmock-dev libbenchmark-dev
  libcurl4-openssl-dev libenet-dev libcrypto++-dev nlohmann-json3-dev libboost-dev
)
command -v node >/dev/null 2>&1 && command -v npm >/dev/null 2>&1 || packages+=(nodejs npm)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  SUDO=""
  [ "$(id -u)" -eq 0 ] || SUDO="sudo"
  export DEBIAN_FRONTEND=noninteractive
  $SUDO apt-get update
  $SUDO apt-get install -y --no-install-recommends "${missing[@]}"
fi

# The dev chain's node packages (anvil, solc, contracts), pinned by the lock file.
if [ -f api_server/devchain/package-lock.json ]; then
  if [ ! -d api_server/devchain/node_modules ] || [ api_server/devchain/package-lock.json -nt api_server/devchain/node_modules ]; then
    npm ci --prefix api_server/devchain --no-audit --no-fund
  fi
fi
