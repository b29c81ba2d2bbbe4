#!/bin/sh
# Content-word starts of the morphology against MeCab with IPADIC over the
# evaluation corpus. A measurement, not a test: MeCab (Debian mecab and
# mecab-ipadic-utf8) is needed here only.
# usage: bench/morph_compare.sh BUILD_BIN [CORPUS] [WORDS]
set -e
bin=${1:?usage: morph_compare.sh BUILD_BIN [CORPUS] [WORDS]}
here=$(cd "$(dirname "$0")" && pwd)
corpus=${2:-$here/../../shared/eval/ja-corpus.txt}
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
words=${3:-}
if [ -z "$words" ]; then
  words=$tmp/words.txt
  python3 "$here/morph_lexicon.py" > "$words"
fi
mecab < "$corpus" > "$tmp/mecab.txt"
"$bin/morph_compare" "$corpus" "$tmp/mecab.txt" "$words"
