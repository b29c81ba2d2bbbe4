#!/bin/sh
# Content-word starts of the morphology against MeCab with IPADIC over the
# evaluation corpus. A measurement, not a test: MeCab (Debian mecab and
# mecab-ipadic-utf8) is needed here only.
# usage: bench/morph_compare.sh BUILD_BIN [CORPUS] [INSTALL]
#   INSTALL: the installation folder with the system dictionaries in "sys"
#   (default $WELM_INSTALL, else build/install). With MORPH_WORDS set, that
#   word list is read instead of the dictionaries.
set -e
bin=${1:?usage: morph_compare.sh BUILD_BIN [CORPUS] [INSTALL]}
here=$(cd "$(dirname "$0")" && pwd)
corpus=${2:-$here/../../shared/eval/ja-corpus.txt}
install=${3:-${WELM_INSTALL:-$here/../build/install}}
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
mecab < "$corpus" > "$tmp/mecab.txt"
if [ -n "${MORPH_WORDS:-}" ]; then
  "$bin/morph_compare" "$corpus" "$tmp/mecab.txt" --words "$MORPH_WORDS"
else
  "$bin/morph_compare" "$corpus" "$tmp/mecab.txt" "$install"
fi
