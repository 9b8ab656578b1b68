#!/usr/bin/env bash
# Installs the Debian 12 packages that building, running and testing cwlog need.
set -euo pipefail
# clang and its runtime libraries build the fuzz targets (libFuzzer); Hamlib reads the radio, and
# its rigctld (libhamlib-utils) and cwdaemon are what the tests talk to.
packages=(build-essential cmake pkg-config libncurses-dev libasound2-dev
          libgtest-dev libgmock-dev libbenchmark-dev tmux man-db clang libclang-rt-dev
          libhamlib-dev libhamlib-utils cwdaemon)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0
sudo=""
[ "$(id -u)" -eq 0 ] || sudo="sudo"
$sudo apt-get update -qq
DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq "${missing[@]}"
