# Sourced: sets up Debian's emscripten for a build under DIR (the argument).
# Its cache in /usr/share is read-only and frozen; CMake's checks compile test programs that
# want to write to it, so each build works on its own copy.
_tangle_web_dir="${1:?emsdk-env.sh needs a work folder}"
export EM_CACHE="$_tangle_web_dir/em-cache"
export EM_FROZEN_CACHE=
if [ ! -d "$EM_CACHE" ]; then
  mkdir -p "$(dirname "$EM_CACHE")"
  cp -r /usr/share/emscripten/cache "$EM_CACHE"
fi
# Node does not see Debian's acorn (the JS optimiser's parser) without it.
export NODE_PATH=/usr/share/nodejs
unset _tangle_web_dir
