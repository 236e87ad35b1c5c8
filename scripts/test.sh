#!/usr/bin/env bash
# Installs what is missing, builds everything and runs every test: the suite, the formatting
# and static analysis checks, the suite again under AddressSanitizer and
# UndefinedBehaviorSanitizer, the fuzzer for about a minute, and Quillet.exe cross-built for
# Windows with the core's and the Win32 window's suites run under Wine, and the release made,
# which fails unless two builds give the same Quillet.exe.
# Exits non-zero on any failure.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/packages.sh
scripts/install-missing.sh "${BUILD_PACKAGES[@]}" "${WINDOW_PACKAGES[@]}" "${WINDOWS_PACKAGES[@]}" \
  "${TEST_PACKAGES[@]}"

jobs=$(nproc)
export QT_QPA_PLATFORM=offscreen
export CTEST_OUTPUT_ON_FAILURE=1
fuzz_seconds=${QUILLET_FUZZ_SECONDS:-60}

step() { printf '\n== %s\n' "$*"; }

step "Build with warnings as errors"
cmake -S . -B build/test -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQUILLET_WERROR=ON \
  -DQUILLET_BUILD_BENCH=ON >/dev/null
cmake --build build/test -j "$jobs"

step "Tests"
ctest --test-dir build/test -j "$jobs"

step "Formatting: clang-format over the tree"
git ls-files -z -- '*.cpp' '*.h' | xargs -0 clang-format --dry-run --Werror

# clang-tidy over the product's sources as a build compiles them, headers included; any warning
# fails the run (.clang-tidy).
tidy() {
  local build=$1
  shift
  { xargs -0 -n 4 -P "$jobs" clang-tidy -p "$build" --quiet "$@"; } 2>&1 \
    | { grep -v 'warnings generated' || true; }
}

step "Static analysis: clang-tidy over the Linux build's product"
git ls-files -z -- 'roadfile/*.cpp' 'operations/*.cpp' 'ui/*.cpp' 'tools/*.cpp' \
  | grep -zv -e '^ui/win32/' -e '_win32\.cpp$' | tidy build/test
echo "clang-tidy found nothing."

step "Tests under AddressSanitizer and UndefinedBehaviorSanitizer"
cmake -S . -B build/sanitize -G Ninja -DCMAKE_BUILD_TYPE=Debug -DQUILLET_WERROR=ON \
  -DQUILLET_SANITIZE=address,undefined >/dev/null
cmake --build build/sanitize -j "$jobs"
ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1 \
  ctest --test-dir build/sanitize -j "$jobs"

step "Fuzzing for ${fuzz_seconds} s"
cmake -S . -B build/fuzz -G Ninja -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DQUILLET_WERROR=ON -DQUILLET_BUILD_UI=OFF -DQUILLET_BUILD_TESTS=OFF -DQUILLET_BUILD_FUZZ=ON \
  -DQUILLET_SANITIZE=address,undefined -DCMAKE_CXX_FLAGS=-fsanitize=fuzzer-no-link >/dev/null
cmake --build build/fuzz -j "$jobs" --target road_fuzz
corpus=$(mktemp -d)
trap 'rm -rf "$corpus"' EXIT
cp fuzz/corpus/* "$corpus"/
# The whole log and any findings (crash-*, oom-*, timeout-*) stay in build/fuzz/findings.
findings=build/fuzz/findings
rm -rf "$findings" && mkdir -p "$findings"
fuzz_status=0
build/fuzz/fuzz/road_fuzz -max_total_time="$fuzz_seconds" -timeout=20 -rss_limit_mb=2048 \
  -print_final_stats=1 -artifact_prefix="$findings/" ${QUILLET_FUZZ_FLAGS:-} "$corpus" \
  >"$findings/fuzz.log" 2>&1 || fuzz_status=$?
grep -E '^(stat::|==|#[0-9]+ +DONE|.*violated|.*(crash|oom|timeout|leak)-)' "$findings/fuzz.log" \
  || echo "(the fuzzer printed no summary)"
if [ "$fuzz_status" -ne 0 ]; then
  echo "The fuzzer failed with status $fuzz_status; its log and findings are in $findings." >&2
  exit "$fuzz_status"
fi

step "Quillet.exe and the Windows tests, under Wine"
cmake -S . -B build/windows -G Ninja -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQUILLET_WERROR=ON -DQUILLET_BUILD_BENCH=ON >/dev/null
cmake --build build/windows -j "$jobs"
# Quillet.exe must start on every Windows from 7 SP1 on: it imports only functions on the list.
imports=$(scripts/windows-imports.sh build/windows/ui/win32/Quillet.exe)
if ! grep -qx 'USER32.DLL CreateWindowExW' <<<"$imports"; then
  echo "The import table of Quillet.exe could not be read." >&2
  exit 1
fi
unexpected=$(LC_ALL=C comm -23 <(echo "$imports") \
  <(grep -v '^#' ui/win32/windows7-imports.txt | LC_ALL=C sort -u))
if [ -n "$unexpected" ]; then
  echo "Quillet.exe imports functions that are not on ui/win32/windows7-imports.txt:" >&2
  echo "$unexpected" >&2
  echo "Look each one up at run time, or add it to the list if Windows 7 SP1 has it." >&2
  exit 1
fi
echo "Quillet.exe imports only functions that Windows 7 SP1 has."

step "Static analysis: clang-tidy over the Windows build's own sources"
# Clang reads the MinGW build's commands for Windows, with MinGW's C++ headers. A window
# procedure's parameters carry handles as integers, so casting them back is the API's way.
mingw_cxx=$(ls -d /usr/lib/gcc/x86_64-w64-mingw32/*-posix/include/c++ | head -n 1)
git ls-files -z -- 'ui/win32/*.cpp' '*_win32.cpp' \
  | tidy build/windows --checks=-performance-no-int-to-ptr \
    --extra-arg=--target=x86_64-w64-mingw32 --extra-arg=-isystem"$mingw_cxx" \
    --extra-arg=-isystem"$mingw_cxx/x86_64-w64-mingw32" --extra-arg=-isystem"$mingw_cxx/backward"
echo "clang-tidy found nothing."
# Limited in time, as every ctest entry is: a hang fails the run.
timeout 600 scripts/run-under-wine.sh build/windows/tests/core_tests.exe --gtest_brief=1
timeout 600 scripts/run-under-wine.sh --display build/windows/tests/ui/win32/win32_window_tests.exe \
  --gtest_brief=1

step "The release: Quillet.exe built twice from clones at two paths, the same byte for byte"
bash scripts/release.sh

printf '\nAll tests passed.\n'
