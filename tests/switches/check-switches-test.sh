#!/usr/bin/env bash
# Runs scripts/check-switches on a small tree built in a temporary folder: the
# tree whose index lists every reading must pass, and each planted change
# (a reading the index lacks, a row whose file no longer reads the switch or
# is gone, a row listed twice) must fail with exactly one line that names the
# file and the switch.
#
#   tests/switches/check-switches-test.sh PATH/TO/check-switches
set -uo pipefail

check="${1:?usage: $0 PATH/TO/check-switches}"
check="$(cd "$(dirname "$check")" && pwd)/$(basename "$check")"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
failures=0

fail() { echo "FAIL $case: $*"; failures=$((failures + 1)); }

# A tree with two switches read in three files.  What must not count: a switch
# named only in a comment (line and block) or in a string, a longer name that
# ends in an SH_ name, and files that are not sources.
make_clean_tree() {
  local t="$1"
  mkdir -p "$t"/src/{board/node,search/heuristics/{cuts,order}}
  printf '%s\n' '#pragma once' 'enum { SH_ONE = 1, SH_TWO = 2 };' > "$t/src/board/node/Switches.h"
  printf '%s\n' '#include "board/node/Switches.h"' \
      'bool Cut(unsigned m) { return (m & SH_ONE) != 0; } // SH_TWO only named here' \
      '/* SH_TWO in a block' '   comment */ const char* kText = "SH_TWO(strict)";' \
      'int REFRESH_TWO = 0; int MY_SH_TWO = 1;' > "$t/src/search/heuristics/cuts/Cut.cpp"
  printf '%s\n' '#include "board/node/Switches.h"' \
      'unsigned Order(unsigned m) { return m & ~(SH_ONE | SH_TWO); }' > "$t/src/search/heuristics/order/Order.cpp"
  printf '%s\n' 'SH_ONE SH_TWO in a text file' > "$t/src/search/heuristics/order/notes.txt"
  cat > "$t/src/search/heuristics/SWITCHES.md" <<'MD'
# Switches

| `not/a/switch.cpp` | outside any switch's section | ignored |

## SH_ONE

| File | Room | Role |
|---|---|---|
| `board/node/Switches.h` | board/node | defines it |
| `search/heuristics/cuts/Cut.cpp` | search/heuristics/cuts | cuts White's moves |
| `search/heuristics/order/Order.cpp` | search/heuristics/order | clears it |

## SH_TWO

| File | Room | Role |
|---|---|---|
| `board/node/Switches.h` | board/node | defines it |
| `search/heuristics/order/Order.cpp` | search/heuristics/order | clears it |

## Notes

| `search/heuristics/cuts/Cut.cpp` | a row outside the switches' sections | ignored |
MD
}

clean="$work/clean"
make_clean_tree "$clean"

case='clean tree'
out="$("$check" --root "$clean" 2>&1)"; rc=$?
[ "$rc" -eq 0 ] && [ "$out" = "switches: ok" ] || fail "expected 'switches: ok' and exit 0, got exit $rc:"$'\n'"$out"

case='listing'
out="$("$check" --root "$clean" --list 2>&1)"; rc=$?
want="$(printf '%s\t%s\t%s\n' SH_ONE board/node/Switches.h board/node \
    SH_ONE search/heuristics/cuts/Cut.cpp search/heuristics/cuts \
    SH_ONE search/heuristics/order/Order.cpp search/heuristics/order \
    SH_TWO board/node/Switches.h board/node \
    SH_TWO search/heuristics/order/Order.cpp search/heuristics/order)"
[ "$rc" -eq 0 ] && [ "$out" = "$want" ] || fail "unexpected listing (exit $rc):"$'\n'"$out"

# Each case: name | the line's start | what it must name | the change, run in the tree.
cases=(
  "new reading|src/search/heuristics/cuts/Cut.cpp reads SH_TWO|SWITCHES.md|printf '%s\n' 'bool Two(unsigned m) { return m & SH_TWO; }' >> src/search/heuristics/cuts/Cut.cpp"
  "new file|src/search/heuristics/order/More.h reads SH_ONE|SH_ONE|printf '%s\n' 'inline constexpr unsigned kMask = SH_ONE;' > src/search/heuristics/order/More.h"
  "row dropped|src/search/heuristics/order/Order.cpp reads SH_TWO|SWITCHES.md|sed -i '/## SH_TWO/,\$ { /order\/Order.cpp/d }' src/search/heuristics/SWITCHES.md"
  "reading removed|src/search/heuristics/SWITCHES.md lists src/search/heuristics/cuts/Cut.cpp under SH_ONE|no longer reads|sed -i 's/(m & SH_ONE)/(m \& 1)/' src/search/heuristics/cuts/Cut.cpp"
  "file moved|src/search/heuristics/SWITCHES.md lists src/search/heuristics/cuts/Cut.cpp under SH_ONE|does not exist|sed -i 's/SH_TWO/2/; s/SH_ONE/1/' src/search/heuristics/cuts/Cut.cpp && rm src/search/heuristics/cuts/Cut.cpp"
  "row twice|src/search/heuristics/SWITCHES.md: board/node/Switches.h is listed twice|SH_ONE|sed -i '0,/defines it/ { /defines it/p }' src/search/heuristics/SWITCHES.md"
)
for entry in "${cases[@]}"; do
  IFS='|' read -r case prefix needle plant <<< "$entry"
  tree="$work/case"
  rm -rf "$tree"
  cp -r "$clean" "$tree"
  (cd "$tree" && eval "$plant") || { fail "could not plant the change"; continue; }
  out="$("$check" --root "$tree" 2>/dev/null)"; rc=$?
  lines="$(printf '%s\n' "$out" | grep -c .)"
  if [ "$rc" -ne 1 ]; then
    fail "expected exit 1, got $rc:"$'\n'"$out"
  elif [ "$lines" -ne 1 ] || [[ "$out" != "$prefix"* ]] || [[ "$out" != *"$needle"* ]]; then
    fail "expected one line starting '$prefix' naming '$needle', got:"$'\n'"$out"
  fi
done

case='tree without an index'
mkdir -p "$work/bare/src"
"$check" --root "$work/bare" >/dev/null 2>&1; rc=$?
[ "$rc" -eq 2 ] || fail "expected exit 2, got $rc"

if [ "$failures" -gt 0 ]; then
  echo "$failures case(s) failed"
  exit 1
fi
echo "check-switches: the clean tree, its listing and ${#cases[@]} planted changes behave as expected"
