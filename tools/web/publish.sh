#!/usr/bin/env bash
# Makes the site to serve from the browser build's output: the script, the WebAssembly and the
# packaged assets under names that carry their content's hash (a server may let browsers keep
# them for good; index.html, which names them, is revalidated on every visit), and beside every
# file its gzip copy, which tangle-server --web sends to browsers that take gzip.
#
# Usage: tools/web/publish.sh BUILD_OUTPUT SITE
set -euo pipefail

from="$(realpath "${1:?usage: publish.sh BUILD_OUTPUT SITE}")"
site="$(realpath -m "${2:?usage: publish.sh BUILD_OUTPUT SITE}")"
next="$site.next"
rm -rf "$next"
mkdir -p "$next"

files=""
script=""
for name in index.js index.wasm index.data; do
  [ -f "$from/$name" ] || { echo "tangle web: $from/$name is missing" >&2; exit 1; }
  hash="$(sha256sum "$from/$name" | cut -c1-12)"
  hashed="${name%.*}.$hash.${name##*.}"
  cp "$from/$name" "$next/$hashed"
  [ "$name" = index.js ] && script="$hashed"
  files="$files${files:+, }\"$name\": \"$hashed\""
done
sed -e "s|src=\"index.js\"|src=\"$script\"|" -e "s|{/\\*tangle-files\\*/}|{$files}|" \
  "$from/index.html" >"$next/index.html"
grep -q "\"$script\"" "$next/index.html" || { echo "tangle web: index.html names no index.js" >&2; exit 1; }

# The copies are made after their files, so that a server sees them as current.
for file in "$next"/*; do
  gzip -9 -n -k "$file"
done

rm -rf "$site"
mv "$next" "$site"
