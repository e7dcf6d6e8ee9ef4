#!/usr/bin/env bash
# Builds the C libraries the browser game links (SDL2, SDL2_ttf, SDL2_mixer, FreeType, SQLite,
# OpenSSL's libcrypto) from Debian's source packages with emscripten, once, into a prefix that
# later builds reuse. The toolchain's own ports would download them, which this machine cannot.
#
# Usage: tools/web/third-party.sh PREFIX
# Needs: emscripten, dpkg-dev and a deb-src entry (the tangle script's web command sets them up).
set -euo pipefail

PREFIX="$(realpath -m "${1:?usage: third-party.sh PREFIX}")"
HERE="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
# The prefix records this script's checksum: a changed recipe builds it anew. Each library
# that was built is marked, so a run that stopped half-way goes on where it stopped.
RECIPE="$(sha256sum "$HERE/third-party.sh" | cut -c1-16)"
STAMP="$PREFIX/.built"
if [ -f "$STAMP" ] && [ "$(cat "$STAMP")" = "$RECIPE" ]; then
  echo "tangle web: third-party libraries cached in $PREFIX"
  exit 0
fi

JOBS="${TANGLE_JOBS:-$(nproc)}"
WORK="$PREFIX.work"
if [ "$(cat "$PREFIX/.recipe" 2>/dev/null)" != "$RECIPE" ]; then
  rm -rf "$PREFIX" "$WORK"
  mkdir -p "$PREFIX"
  echo "$RECIPE" >"$PREFIX/.recipe"
fi
mkdir -p "$WORK/src"
# done NAME: whether that library is in the prefix already; built NAME marks it.
done_already() { [ -f "$PREFIX/.done-$1" ]; }
built() { touch "$PREFIX/.done-$1"; }
# shellcheck source=tools/web/emsdk-env.sh
source "$HERE/emsdk-env.sh" "$WORK"

echo "tangle web: building the third-party libraries once into $PREFIX (3 to 10 minutes)"
cd "$WORK/src"
if [ ! -f "$WORK/src/.fetched" ]; then
  apt-get source -qq libsdl2 libsdl2-ttf libsdl2-mixer freetype sqlite3 openssl \
    >"$WORK/source.log" 2>&1 || { cat "$WORK/source.log" >&2; exit 1; }
  touch "$WORK/src/.fetched"
fi
src_dir() { find "$WORK/src" -maxdepth 1 -type d -name "$1-[0-9]*" | head -n1; }

log() { echo "tangle web:   $1" >&2; }
# cmake_lib NAME SOURCE [CMAKE ARGS...]: configures, builds and installs one CMake project.
cmake_lib() {
  local name="$1" src="$2"; shift 2
  done_already "$name" && return 0
  log "$name"
  emcmake cmake -S "$src" -B "$WORK/build-$name" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_INSTALL_PREFIX="$PREFIX" -DCMAKE_PREFIX_PATH="$PREFIX" -DCMAKE_FIND_ROOT_PATH="$PREFIX" \
    -DBUILD_SHARED_LIBS=OFF "$@" >"$WORK/$name.log" 2>&1 \
    && cmake --build "$WORK/build-$name" -j"$JOBS" >>"$WORK/$name.log" 2>&1 \
    && cmake --install "$WORK/build-$name" >>"$WORK/$name.log" 2>&1 \
    || { tail -n 40 "$WORK/$name.log" >&2; exit 1; }
  built "$name"
}

cmake_lib sdl2 "$(src_dir libsdl2)" -DSDL_SHARED=OFF -DSDL_STATIC=ON -DSDL_TEST=OFF
cmake_lib freetype "$(src_dir freetype)" -DFT_DISABLE_ZLIB=ON -DFT_DISABLE_BZIP2=ON \
  -DFT_DISABLE_PNG=ON -DFT_DISABLE_HARFBUZZ=ON -DFT_DISABLE_BROTLI=ON
cmake_lib sdl2-ttf "$(src_dir libsdl2-ttf)" -DSDL2TTF_VENDORED=OFF -DSDL2TTF_HARFBUZZ=OFF \
  -DSDL2TTF_SAMPLES=OFF -DSDL2_DIR="$PREFIX/lib/cmake/SDL2"
# The game's sounds are WAV files: every other codec stays out.
cmake_lib sdl2-mixer "$(src_dir libsdl2-mixer)" -DSDL2MIXER_VENDORED=OFF -DSDL2MIXER_SAMPLES=OFF \
  -DSDL2MIXER_FLAC=OFF -DSDL2MIXER_MOD=OFF -DSDL2MIXER_MP3=OFF -DSDL2MIXER_MIDI=OFF \
  -DSDL2MIXER_OPUS=OFF -DSDL2MIXER_VORBIS=OFF -DSDL2MIXER_WAVPACK=OFF -DSDL2MIXER_CMD=OFF \
  -DSDL2_DIR="$PREFIX/lib/cmake/SDL2"

build_sqlite() {
  local sqlite
  sqlite="$(src_dir sqlite3)"
  mkdir -p "$PREFIX/include" "$PREFIX/lib"
  ( cd "$sqlite" && [ -f sqlite3.c ] || { ./configure >/dev/null 2>&1 && make sqlite3.c >/dev/null 2>&1; } ) \
    || { echo "tangle web: cannot make the SQLite amalgamation" >&2; exit 1; }
  # One thread, and exclusive locking: the write-ahead log's index then lives in the heap
  # rather than in shared memory, which the browser's file system cannot map.
  emcc -O2 -c "$sqlite/sqlite3.c" -o "$WORK/sqlite3.o" -DSQLITE_THREADSAFE=0 \
    -DSQLITE_OMIT_LOAD_EXTENSION -DSQLITE_DEFAULT_LOCKING_MODE=1
  emar rcs "$PREFIX/lib/libsqlite3.a" "$WORK/sqlite3.o"
  cp "$sqlite/sqlite3.h" "$sqlite/sqlite3ext.h" "$PREFIX/include/"
}
done_already sqlite || { log sqlite; build_sqlite; built sqlite; }

build_libcrypto() {
  local openssl
  openssl="$(src_dir openssl)"
  # Configured without emconfigure, which would name the compiler twice (as its own prefix too).
  ( cd "$openssl" && ./Configure linux-generic32 no-asm no-threads no-shared no-dso \
      no-engine no-tests no-afalgeng no-ui-console no-sock --prefix="$PREFIX" \
      --libdir=lib CC=emcc AR=emar RANLIB=emranlib >"$WORK/openssl.log" 2>&1 \
    && make -j"$JOBS" build_generated >>"$WORK/openssl.log" 2>&1 \
    && make -j"$JOBS" libcrypto.a >>"$WORK/openssl.log" 2>&1 ) \
    || { tail -n 40 "$WORK/openssl.log" >&2; exit 1; }
  mkdir -p "$PREFIX/include/openssl"
  cp "$openssl"/include/openssl/*.h "$PREFIX/include/openssl/"
  cp "$openssl/libcrypto.a" "$PREFIX/lib/"
}
done_already openssl || { log "openssl (libcrypto)"; build_libcrypto; built openssl; }

echo "$RECIPE" >"$STAMP"
rm -rf "$WORK"
echo "tangle web: third-party libraries built into $PREFIX"
