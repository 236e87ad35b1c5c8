#!/usr/bin/env bash
# Installs what is missing and makes the release of the committed source in dist/:
#   Quillet-0.1-windows-x64.zip   Quillet.exe, and the players' guide in English (README.txt)
#                                 and in Russian (README.ru.txt)
#   quillet-0.1-source.tar.gz     the source of the commit (git archive)
#   SHA256SUMS                    over both, for sha256sum -c
# Quillet.exe is built twice, from clones at two different paths, one after the other, and the
# release fails unless the two are the same byte for byte.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/packages.sh
scripts/install-missing.sh "${BUILD_PACKAGES[@]}" "${WINDOWS_PACKAGES[@]}" git zip

version=0.1
commit=$(git rev-parse HEAD)
if [ -n "$(git status --porcelain --untracked-files=no)" ]; then
  echo "Note: the release is of commit ${commit:0:12}; uncommitted changes are not in it." >&2
fi
# Whatever reads the clock reads the commit's time instead.
SOURCE_DATE_EPOCH=$(git log -1 --format=%ct "$commit")
export SOURCE_DATE_EPOCH

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# Builds Quillet.exe for release in a fresh clone at $1.
build() {
  git clone --quiet --no-hardlinks "$PWD" "$1"
  git -C "$1" checkout --quiet --detach "$commit"
  cmake -S "$1" -B "$1/build" -G Ninja -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake \
    -DCMAKE_BUILD_TYPE=Release -DQUILLET_BUILD_TESTS=OFF >/dev/null
  cmake --build "$1/build" --target Quillet >/dev/null
}
first="$work/a/quillet"
second="$work/second build/elsewhere/quillet"
build "$first"
build "$second"
exe="$first/build/ui/win32/Quillet.exe"
if ! cmp -s "$exe" "$second/build/ui/win32/Quillet.exe"; then
  echo "Two builds of commit ${commit:0:12} gave different Quillet.exe files:" >&2
  cmp "$exe" "$second/build/ui/win32/Quillet.exe" | head -5 >&2 || true
  echo "Something in the build depends on its path or time; the release is not made." >&2
  exit 1
fi
echo "Two builds of commit ${commit:0:12} gave the same Quillet.exe."

rm -rf dist && mkdir -p "$work/zip" dist
cp "$exe" "$work/zip/Quillet.exe"
# For Notepad on every Windows: CRLF line endings, and UTF-8 marked as such for the Russian.
sed 's/$/\r/' docs/player-guide.txt >"$work/zip/README.txt"
{ printf '\xef\xbb\xbf'; sed 's/$/\r/' docs/player-guide.ru.txt; } >"$work/zip/README.ru.txt"
touch -d "@$SOURCE_DATE_EPOCH" "$work/zip/"*
zip_name="Quillet-$version-windows-x64.zip"
source_name="quillet-$version-source.tar.gz"
(cd "$work/zip" && TZ=UTC zip -q -X "$OLDPWD/dist/$zip_name" Quillet.exe README.txt README.ru.txt)
git archive --format=tar.gz --prefix="quillet-$version/" -o "dist/$source_name" "$commit"
(cd dist && sha256sum "$zip_name" "$source_name" >SHA256SUMS && sha256sum -c --quiet SHA256SUMS)
echo "Made in dist/:"
(cd dist && cat SHA256SUMS)
