#!/usr/bin/env bash
# Installs the Debian packages the build, the program and the tests need (only the
# missing ones). Usage: scripts/deps.sh [--test]
set -euo pipefail

# libfreexl-dev only builds a test: an independent reader of what our .xls writer makes.
# openssl (tests) makes the certificate authority of the loopback payment gateway.
# libsqlite3-dev builds a test that puts its own file system under SQLite's connections.
# lld links the programs several times faster than the default linker, and clang compiles
# them in far less processor time than g++ (CMakeLists.txt; g++ stays the fallback).
pkgs=(cmake g++ clang ninja-build pkg-config ccache lld
      qt6-base-dev qt6-base-dev-tools libqt6sql6-sqlite libqt6sql6-psql
      libfreexl-dev libsqlite3-dev libminizip-dev libzint-dev libpq-dev fonts-noto-cjk qt6-translations-l10n)
if [[ "${1:-}" == "--test" ]]; then
  pkgs+=(postgresql zbar-tools poppler-utils openssl)
fi

missing=()
for p in "${pkgs[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done
[[ ${#missing[@]} -eq 0 ]] && exit 0

sudo=""
[[ $(id -u) -ne 0 ]] && sudo="sudo"
echo "Installing: ${missing[*]}"
$sudo apt-get update -qq
DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
