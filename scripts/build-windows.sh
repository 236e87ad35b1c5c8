#!/usr/bin/env bash
# Installs what is missing and cross-builds Quillet.exe for 64-bit Windows with MinGW-w64:
# one executable with no DLL beside it, in build/windows-release/ui/win32/.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/packages.sh
scripts/install-missing.sh "${BUILD_PACKAGES[@]}" "${WINDOWS_PACKAGES[@]}"

cmake -S . -B build/windows-release -G Ninja -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake \
  -DCMAKE_BUILD_TYPE=Release -DQUILLET_BUILD_TESTS=OFF >/dev/null
cmake --build build/windows-release --target Quillet
echo "Built build/windows-release/ui/win32/Quillet.exe"
