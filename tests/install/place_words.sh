#!/usr/bin/env bash
# The build step that writes words.json beside the program: the configured
# endpoint goes into "gasUrl", and nothing else in the file changes.
# Usage: place_words.sh SOURCE_DIR WORK_DIR
set -euo pipefail
src=$1 work=$2
rm -rf "$work" && mkdir -p "$work"
fail() { echo "FAIL: $*" >&2; exit 1; }

place() {  # address -> $work/words.json
  printf '%s' "$1" >"$work/url.txt"
  cmake -DIN="$src/words.json" -DOUT="$work/words.json" -DURL_FILE="$work/url.txt" \
    -P "$src/cmake/place_words.cmake"
}

for url in 'https://example.net/exec?list=writers&v=2#top' 'http://127.0.0.1:8080/words.json' ''; do
  place "$url"
  [ "$(grep -c '"gasUrl"' "$work/words.json")" = 1 ] || fail "gasUrl not once in the placed file"
  grep -qxF "  \"gasUrl\": \"$url\"" "$work/words.json" || fail "gasUrl is not \"$url\""
  # Put the source's member back: the rest must be byte for byte the same.
  sed 's|^  "gasUrl": ".*"$|  "gasUrl": ""|' "$work/words.json" >"$work/back.json"
  cmp "$src/words.json" "$work/back.json" || fail "the placed file differs beyond gasUrl for \"$url\""
done

# A source without exactly one "gasUrl" member stops the build.
sed 's|"gasUrl"|"endpoint"|' "$src/words.json" >"$work/no-member.json"
printf 'https://example.net/' >"$work/url.txt"
if cmake -DIN="$work/no-member.json" -DOUT="$work/out.json" -DURL_FILE="$work/url.txt" \
     -P "$src/cmake/place_words.cmake" >/dev/null 2>&1; then
  fail "a list without gasUrl was placed"
fi
echo "placed words.json carries the configured endpoint"
