#!/usr/bin/env bash
# Installs what is missing, builds Quillet and starts it on the sample road.bin beside it.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/packages.sh
scripts/install-missing.sh "${BUILD_PACKAGES[@]}" "${WINDOW_PACKAGES[@]}"

cmake -S . -B build/app -G Ninja -DCMAKE_BUILD_TYPE=Release -DQUILLET_BUILD_TESTS=OFF >/dev/null
cmake --build build/app --target Quillet

if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  echo "Quillet is built as build/app/ui/qt/Quillet, with a sample road.bin beside it," >&2
  echo "but there is no display here to show its window on (neither DISPLAY nor" >&2
  echo "WAYLAND_DISPLAY is set). Run this command from a desktop session." >&2
  exit 1
fi
exec build/app/ui/qt/Quillet
