# Debian packages, by what needs them. Sourced by the run, test and Windows build scripts.
# shellcheck disable=SC2034
BUILD_PACKAGES=(cmake ninja-build g++ pkgconf)
WINDOW_PACKAGES=(qt6-base-dev qt6-qpa-plugins fonts-liberation fonts-dejavu-core)
WINDOWS_PACKAGES=(g++-mingw-w64-x86-64-posix binutils-mingw-w64-x86-64)
TEST_PACKAGES=(googletest libgtest-dev libbenchmark-dev clang libclang-rt-14-dev wine64 xvfb xauth
  clang-format clang-tidy)
