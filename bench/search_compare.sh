#!/bin/sh
# Results of two builds of the structure search over the evaluation corpus:
# `engcli parse` (best structure, its cost, every node's head and reading)
# and `engcli translate` (the English) sentence by sentence. Apart from the
# search's counters, the outputs must be identical; a sentence whose search
# spent its evaluation budget or stalled in the first build may differ (a
# faster search gets further within the same counts). Exits 1 when any other sentence
# differs.
# usage: bench/search_compare.sh BEFORE_BIN AFTER_BIN [CORPUS] [LINES] [INSTALL]
#   BEFORE_BIN, AFTER_BIN: the bin folders holding engcli
#   LINES: the first lines of the corpus (default 2000)
#   INSTALL: default $WELM_INSTALL, else build/install
set -e
usage="usage: search_compare.sh BEFORE_BIN AFTER_BIN [CORPUS] [LINES] [INSTALL]"
before=${1:?$usage}
after=${2:?$usage}
here=$(cd "$(dirname "$0")" && pwd)
corpus=${3:-$here/../../shared/eval/ja-corpus.txt}
lines=${4:-2000}
WELM_INSTALL=${5:-${WELM_INSTALL:-$here/../build/install}}
export WELM_INSTALL
# A search ends early at the stall bound (half the evaluation budget) or at
# the budget: either flags its sentence.
budget=${BUDGET:-150000}
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

head -n "$lines" "$corpus" | tr -d '\r' > "$tmp/corpus.txt"
grep -v '^$' "$tmp/corpus.txt" > "$tmp/parse-input.txt" || true
for side in before after; do
  eval bin=\$$side
  # "--": a line may begin with "-".
  xargs -d '\n' -n 100 "$bin/engcli" parse -- < "$tmp/parse-input.txt" > "$tmp/$side.parse"
  "$bin/engcli" translate -f "$tmp/parse-input.txt" > "$tmp/$side.trans" 2> "$tmp/$side.trans.err" || true
done

# One record per sentence: the budget flag, then the parse block with the
# counters taken out.
records() {
  awk -v budget="$budget" '
    /^parse:/ {
      n++
      e = $0; sub(/.*evaluations=/, "", e); sub(/ .*/, "", e)
      c = $0; sub(/.*builds=/, "", c); sub(/ .*/, "", c)
      hit[n] = (e + 0 >= budget || c + 0 >= budget)
      line = $0
      gsub(/ evaluations=[0-9]+| builds=[0-9]+| structures=[0-9]+| improvements=[0-9]+/, "", line)
      text[n] = line
      next
    }
    /^$/ { next }
    { text[n] = text[n] "\t" $0 }
    END { for (i = 1; i <= n; i++) print hit[i] "\t" text[i] }' "$1"
}
for side in before after; do
  records "$tmp/$side.parse" > "$tmp/$side.rec"
  # The English of the same sentence joins its record.
  paste "$tmp/$side.rec" "$tmp/$side.trans" > "$tmp/$side.all"
done

total=$(wc -l < "$tmp/before.rec")
hits=$(grep -c '^1' "$tmp/before.rec" || true)
paste -d '\n' "$tmp/before.all" "$tmp/after.all" | awk -v out="$tmp" '
  NR % 2 == 1 { b = $0; next }
  {
    s = NR / 2
    hit = substr(b, 1, 1)
    if (substr(b, 3) != substr($0, 3)) {
      if (hit == "1") budgetDiff++
      else { other++; print s > (out "/other.txt") }
    }
  }
  END { printf "%d %d\n", budgetDiff + 0, other + 0 > (out "/counts.txt") }'
read budgetDiff other < "$tmp/counts.txt"
echo "sentences: $total; budget spent before: $hits"
echo "differing (structure, cost or English): $budgetDiff of the budget-spent sentences, $other of the others"
if [ "$other" -ne 0 ]; then
  echo "sentences (parse order) that differ without a spent budget:"
  cat "$tmp/other.txt"
  exit 1
fi
