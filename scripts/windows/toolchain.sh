#!/usr/bin/env bash
# Makes the Windows toolchain once: Qt 6.4.2 qtbase (shared, release),
# libzip, libxlsxwriter, PCRE2 (16-bit, the engine of QRegularExpression that
# the program's matching calls directly) and GoogleTest cross-built with MinGW-w64 from
# Debian's source packages, plus zlib from libz-mingw-w64-dev. The result is
# cached outside the work tree, keyed by the versions it builds; a second run
# with the cache present does nothing.
#
# With --print-prefix it only prints the cache folder (the prefix).
set -euo pipefail

QT_VERSION=6.4.2
LIBZIP_VERSION=1.7.3
XLSXWRITER_VERSION=1.1.4
GTEST_VERSION=1.12.1
PCRE2_VERSION=10.42
RECIPE=1 # raise when the build options or patches below change

TARGET=x86_64-w64-mingw32
HERE="$(cd "$(dirname "$0")" && pwd)"
CACHE_ROOT="${HEHENG_WINDOWS_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/heheng-windows}"
KEY="qt${QT_VERSION}-libzip${LIBZIP_VERSION}-xlsxwriter${XLSXWRITER_VERSION}-gtest${GTEST_VERSION}-r${RECIPE}"
PREFIX="$CACHE_ROOT/$KEY"
JOBS="$(nproc 2>/dev/null || echo 2)"

if [ "${1:-}" = "--print-prefix" ]; then
  echo "$PREFIX"
  exit 0
fi

say() { echo "==> $*"; }

# Host packages: the cross compiler, the Windows zlib, Wine and NSIS for
# the tests and the installer, the host Qt whose moc/rcc/uic the cross build
# uses, dpkg-dev for `apt-get source`, and what the start-up check under
# Wine uses (virtual X server, xdotool, screenshots).
packages=(
  g++-mingw-w64-x86-64-posix libz-mingw-w64-dev libz-mingw-w64 wine wine64 nsis zip
  cmake ninja-build pkg-config perl python3 dpkg-dev xz-utils patch
  qt6-base-dev qt6-base-dev-tools qt6-translations-l10n nlohmann-json3-dev
  xvfb xauth x11-utils xdotool imagemagick locales
  fonts-noto-cjk fonts-noto-color-emoji fonts-liberation fonts-dejavu-core
)
bash "$HERE/../install_packages.sh" "${packages[@]}"

# Each part leaves a stamp; a part added later (PCRE2) is built into a
# prefix made before it without building the others again.
stamp() { touch "$PREFIX/.done-$1"; }
done_already() { [ -f "$PREFIX/.done-$1" ]; }
if [ -f "$PREFIX/.complete" ] && done_already pcre2; then
  say "Windows toolchain present: $PREFIX"
  exit 0
fi

host_qt="$(sed -n 's/^set(PACKAGE_VERSION "\(.*\)")/\1/p' /usr/lib/x86_64-linux-gnu/cmake/Qt6/Qt6ConfigVersionImpl.cmake 2>/dev/null || true)"
if [ "$host_qt" != "$QT_VERSION" ]; then
  echo "The host Qt is ${host_qt:-missing}; the cross build needs host tools of Qt $QT_VERSION" >&2
  exit 1
fi

mkdir -p "$PREFIX" "$CACHE_ROOT/src" "$CACHE_ROOT/build"
SRC="$CACHE_ROOT/src"
BUILD="$CACHE_ROOT/build"

# Source packages come through a private apt configuration that adds
# deb-src lines; the machine's own sources and lists stay untouched.
APT_DIR="$CACHE_ROOT/apt"
apt_private=(-o Dir::Etc::SourceList=/dev/null -o "Dir::Etc::SourceParts=$APT_DIR/parts"
  -o "Dir::State::Lists=$APT_DIR/lists" -o "Dir::Cache=$APT_DIR/cache" -o APT::Sandbox::User=root)
fetch_sources() {
  local need=()
  for pair in "qt6-base:qt6-base-${QT_VERSION}+dfsg" "libzip:libzip-${LIBZIP_VERSION}" \
    "libxlsxwriter:libxlsxwriter-${XLSXWRITER_VERSION}" "googletest:googletest-${GTEST_VERSION}" \
    "pcre2:pcre2-${PCRE2_VERSION}"; do
    [ -d "$SRC/${pair#*:}" ] || need+=("${pair%%:*}")
  done
  [ ${#need[@]} -eq 0 ] && return 0
  say "Fetching Debian source packages: ${need[*]}"
  mkdir -p "$APT_DIR/parts" "$APT_DIR/lists/partial" "$APT_DIR/cache/archives/partial"
  cat >"$APT_DIR/parts/debian-src.sources" <<'SOURCES'
Types: deb-src
URIs: http://deb.debian.org/debian
Suites: bookworm bookworm-updates
Components: main
Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg

Types: deb-src
URIs: http://deb.debian.org/debian-security
Suites: bookworm-security
Components: main
Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg
SOURCES
  apt-get "${apt_private[@]}" update -qq
  for package in "${need[@]}"; do
    # The archive's newest source first; Debian's release version of it when
    # the mirror does not serve that (seen for a security update of PCRE2).
    (cd "$SRC" && apt-get "${apt_private[@]}" source -qq "$package" >/dev/null 2>&1) ||
      { [ "$package" = pcre2 ] && (cd "$SRC" && apt-get "${apt_private[@]}" source -qq "pcre2=${PCRE2_VERSION}-1" >/dev/null); }
  done
  for pair in "qt6-base-${QT_VERSION}+dfsg" "libzip-${LIBZIP_VERSION}" \
    "libxlsxwriter-${XLSXWRITER_VERSION}" "googletest-${GTEST_VERSION}" "pcre2-${PCRE2_VERSION}"; do
    if [ ! -d "$SRC/$pair" ]; then
      echo "Debian's source archive did not serve $pair (versions changed?)" >&2
      exit 1
    fi
  done
}
fetch_sources

# The CMake toolchain file for everything built against this prefix.
cat >"$PREFIX/toolchain.cmake" <<TOOLCHAIN
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(CMAKE_C_COMPILER ${TARGET}-gcc-posix)
set(CMAKE_CXX_COMPILER ${TARGET}-g++-posix)
set(CMAKE_RC_COMPILER ${TARGET}-windres)
set(CMAKE_FIND_ROOT_PATH "${PREFIX}" /usr/${TARGET})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
set(ENV{PKG_CONFIG_LIBDIR} "${PREFIX}/lib/pkgconfig:/usr/${TARGET}/lib/pkgconfig")
set(ENV{PKG_CONFIG_PATH} "")
TOOLCHAIN

cmake_cross=(-G Ninja -DCMAKE_TOOLCHAIN_FILE="$PREFIX/toolchain.cmake" -DCMAKE_BUILD_TYPE=Release
  -DCMAKE_INSTALL_PREFIX="$PREFIX" -DCMAKE_PREFIX_PATH="$PREFIX")

if ! done_already nlohmann-json; then
  say "Copying nlohmann-json (header only) into the prefix"
  mkdir -p "$PREFIX/include" "$PREFIX/share/cmake"
  cp -r /usr/include/nlohmann "$PREFIX/include/"
  cp -r /usr/share/cmake/nlohmann_json "$PREFIX/share/cmake/"
  stamp nlohmann-json
fi

if ! done_already libzip; then
  say "Building libzip $LIBZIP_VERSION"
  rm -rf "$BUILD/libzip"
  cmake -S "$SRC/libzip-$LIBZIP_VERSION" -B "$BUILD/libzip" "${cmake_cross[@]}" -DBUILD_SHARED_LIBS=ON \
    -DENABLE_BZIP2=OFF -DENABLE_LZMA=OFF -DENABLE_ZSTD=OFF -DENABLE_GNUTLS=OFF -DENABLE_OPENSSL=OFF \
    -DENABLE_MBEDTLS=OFF -DENABLE_COMMONCRYPTO=OFF -DENABLE_WINDOWS_CRYPTO=OFF \
    -DBUILD_TOOLS=OFF -DBUILD_REGRESS=OFF -DBUILD_EXAMPLES=OFF -DBUILD_DOC=OFF >/dev/null
  cmake --build "$BUILD/libzip" -j "$JOBS" >/dev/null
  cmake --install "$BUILD/libzip" >/dev/null
  stamp libzip
fi

if ! done_already libxlsxwriter; then
  say "Building libxlsxwriter $XLSXWRITER_VERSION"
  rm -rf "$BUILD/libxlsxwriter" "$BUILD/libxlsxwriter-src"
  # MinGW builds of libxlsxwriter open files through the ANSI code page;
  # the patch makes them take UTF-8 paths like the MSVC build does (a
  # Windows user whose name is Chinese has a Chinese temporary folder).
  cp -r "$SRC/libxlsxwriter-$XLSXWRITER_VERSION" "$BUILD/libxlsxwriter-src"
  patch -s -d "$BUILD/libxlsxwriter-src" -p1 <"$HERE/patches/libxlsxwriter-windows-paths.patch"
  cmake -S "$BUILD/libxlsxwriter-src" -B "$BUILD/libxlsxwriter" "${cmake_cross[@]}" \
    -DBUILD_SHARED_LIBS=ON -DUSE_SYSTEM_MINIZIP=OFF -DBUILD_TESTS=OFF -DBUILD_EXAMPLES=OFF >/dev/null
  cmake --build "$BUILD/libxlsxwriter" -j "$JOBS" >/dev/null
  cmake --install "$BUILD/libxlsxwriter" >/dev/null
  stamp libxlsxwriter
  rm -rf "$BUILD/libxlsxwriter-src"
fi

if ! done_already pcre2; then
  say "Building PCRE2 $PCRE2_VERSION (16-bit, with JIT)"
  rm -rf "$BUILD/pcre2"
  cmake -S "$SRC/pcre2-$PCRE2_VERSION" -B "$BUILD/pcre2" "${cmake_cross[@]}" -DBUILD_SHARED_LIBS=ON \
    -DBUILD_STATIC_LIBS=OFF -DPCRE2_BUILD_PCRE2_8=OFF -DPCRE2_BUILD_PCRE2_16=ON -DPCRE2_BUILD_PCRE2_32=OFF \
    -DPCRE2_SUPPORT_JIT=ON -DPCRE2_BUILD_PCRE2GREP=OFF -DPCRE2_BUILD_TESTS=OFF >/dev/null
  cmake --build "$BUILD/pcre2" -j "$JOBS" >/dev/null
  cmake --install "$BUILD/pcre2" >/dev/null
  stamp pcre2
fi

if ! done_already googletest; then
  say "Building GoogleTest $GTEST_VERSION"
  rm -rf "$BUILD/googletest"
  cmake -S "$SRC/googletest-$GTEST_VERSION" -B "$BUILD/googletest" "${cmake_cross[@]}" \
    -DBUILD_GMOCK=ON -DINSTALL_GTEST=ON -Dgtest_disable_pthreads=ON >/dev/null
  cmake --build "$BUILD/googletest" -j "$JOBS" >/dev/null
  cmake --install "$BUILD/googletest" >/dev/null
  stamp googletest
fi

if ! done_already qtbase; then
  say "Building Qt $QT_VERSION qtbase for MinGW-w64 with $JOBS jobs (about 75 CPU-minutes)"
  rm -rf "$BUILD/qtbase"
  mkdir -p "$BUILD/qtbase"
  (
    cd "$BUILD/qtbase"
    "$SRC/qt6-base-${QT_VERSION}+dfsg/configure" -prefix "$PREFIX" -release -shared \
      -xplatform win32-g++ -qt-host-path /usr -nomake examples -nomake tests \
      -no-opengl -no-dbus -no-feature-sql -no-feature-network -no-feature-printsupport \
      -no-feature-vulkan \
      -qt-zlib -qt-libpng -qt-libjpeg -qt-freetype -qt-harfbuzz -qt-pcre -qt-doubleconversion \
      -- -DCMAKE_TOOLCHAIN_FILE="$PREFIX/toolchain.cmake" \
      -DQT_HOST_PATH_CMAKE_DIR=/usr/lib/x86_64-linux-gnu/cmake -DFEATURE_tabletevent=OFF
  ) >"$BUILD/qtbase-configure.log" 2>&1 || { tail -40 "$BUILD/qtbase-configure.log" >&2; exit 1; }
  cmake --build "$BUILD/qtbase" --parallel "$JOBS" >"$BUILD/qtbase-build.log" 2>&1 ||
    { tail -40 "$BUILD/qtbase-build.log" >&2; exit 1; }
  cmake --install "$BUILD/qtbase" >/dev/null
  stamp qtbase
  rm -rf "$BUILD/qtbase"
fi

touch "$PREFIX/.complete"
say "Windows toolchain ready: $PREFIX"
