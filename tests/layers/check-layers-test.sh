#!/usr/bin/env bash
# Runs scripts/check-layers on small trees built in a temporary folder: a tree
# that keeps the order must pass, and each planted break of the order must
# fail with exactly one line that names the file, the line and what it uses.
#
#   tests/layers/check-layers-test.sh PATH/TO/check-layers
set -uo pipefail

check="${1:?usage: $0 PATH/TO/check-layers}"
check="$(cd "$(dirname "$check")" && pwd)/$(basename "$check")"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
failures=0

fail() { echo "FAIL $case: $*"; failures=$((failures + 1)); }

# Runs the check with the given arguments: it must exit 1 with exactly one
# line, which starts with $prefix and names $needle.
expect_one_violation() {
  local out rc lines
  out="$("$check" "$@" 2>/dev/null)"; rc=$?
  lines="$(printf '%s\n' "$out" | grep -c .)"
  if [ "$rc" -ne 1 ]; then
    fail "expected exit 1, got $rc:"$'\n'"$out"
  elif [ "$lines" -ne 1 ] || [[ "$out" != "$prefix"* ]] || [[ "$out" != *"$needle"* ]]; then
    fail "expected one line starting '$prefix' naming '$needle', got:"$'\n'"$out"
  fi
}

# Four layers, the search split into rooms (two of them on one level).  The
# tree holds what must not count: system and gtest includes, same-folder and
# relative includes that stay in the folder or go to a lower room, includes
# between the rooms of one level, a commented-out include, link groups and
# upper libraries named only in comments and messages, tests that use
# tests/support, a support library below it that links more than it, and a
# build folder with a link group of its own.
make_clean_tree() {
  local t="$1"
  mkdir -p "$t"/src/{platform,board/moves,search/{runtime,short,main,forcedmate},ui} \
           "$t"/tests/{board,support,layers,data} "$t"/scripts "$t"/build/release/_deps/x
  cp "$check" "$t/scripts/check-layers"
  printf '%s\n' '# lowest first' platform board search ui > "$t/src/LAYERS"
  printf '%s\n' '# rooms, lowest first' runtime short 'main forcedmate  # call each other' \
      > "$t/src/search/ROOMS"
  printf '%s\n' '#pragma once' '#include "board/Chessboard.h"' > "$t/src/search/runtime/Context.h"
  printf '%s\n' '#pragma once' '#include "search/runtime/Context.h"' > "$t/src/search/short/Mate.h"
  printf '%s\n' '#include "search/short/Mate.h"' > "$t/src/search/short/Mate.cpp"
  # Rooms inside a room: short/basic below short/solvers.
  mkdir -p "$t"/src/search/short/{basic,solvers}
  printf '%s\n' '# rooms of the short solvers' basic solvers > "$t/src/search/short/ROOMS"
  printf '%s\n' '#pragma once' '#include "search/short/Mate.h"' '#include "search/runtime/Context.h"' \
      > "$t/src/search/short/basic/Basic.h"
  printf '%s\n' '#pragma once' '#include "search/short/basic/Basic.h"' '#include "../basic/Basic.h"' \
      > "$t/src/search/short/solvers/Solver.h"
  printf '%s\n' '#pragma once' '#include "../short/Mate.h"' '#include "search/forcedmate/Forced.h"' \
      > "$t/src/search/main/Main.h"
  printf '%s\n' '#pragma once' '#include "search/main/Main.h"' > "$t/src/search/forcedmate/Forced.h"
  printf '%s\n' 'torvale_library(torvale_ui torvale_search)' > "$t/src/ui/CMakeLists.txt"
  printf '%s\n' '#include "search/main/Main.h"' > "$t/src/ui/Window.cpp"
  printf '%s\n' 'add_subdirectory(src)' 'add_subdirectory(tests)' > "$t/CMakeLists.txt"
  printf '%s\n' 'torvale_library(torvale_platform)' > "$t/src/platform/CMakeLists.txt"
  printf '%s\n' '#pragma once' '#include <thread>' > "$t/src/platform/Thread.h"
  cat > "$t/src/board/CMakeLists.txt" <<'CMAKE'
# Never LINK_GROUP or LINK_INTERFACE_MULTIPLICITY: torvale_search stands above.
torvale_library(torvale_board
  torvale_platform)  # not torvale_search
#[[ target_link_libraries(torvale_board PUBLIC torvale_search)
    set_property(TARGET torvale_board PROPERTY LINK_INTERFACE_MULTIPLICITY 2) ]]
message(STATUS "board links no torvale_search (and no LINK_GROUP)")
CMAKE
  cat > "$t/src/board/Chessboard.h" <<'CPP'
#pragma once
#include "platform/Thread.h"
#include "Squares.h"
// #include "search/Search.h"
CPP
  printf '%s\n' '#pragma once' > "$t/src/board/Squares.h"
  printf '%s\n' '#include "../Chessboard.h"' '#include "board/Squares.h"' \
      > "$t/src/board/moves/MoveMaking.cpp"
  printf '%s\n' 'torvale_library(torvale_search torvale_board)' \
      'target_link_libraries(torvale_search PUBLIC torvale_platform)' > "$t/src/search/CMakeLists.txt"
  printf '%s\n' '#pragma once' '#include "board/Chessboard.h"' > "$t/src/search/Search.h"
  printf '%s\n' '#include "search/Search.h"' '#include <board/Squares.h>' > "$t/src/search/Search.cpp"
  printf '%s\n' 'target_link_libraries(torvale_test_support PUBLIC torvale_search GTest::gtest)' \
      > "$t/tests/support/CMakeLists.txt"
  printf '%s\n' '#pragma once' '#include "search/Search.h"' > "$t/tests/support/Fixtures.h"
  mkdir -p "$t/tests/support/wired"
  printf '%s\n' 'target_link_libraries(torvale_test_wired PUBLIC torvale_ui)' > "$t/tests/support/wired/CMakeLists.txt"
  printf '%s\n' '#include "ui/Window.h"' > "$t/tests/support/wired/Main.cpp"
  cat > "$t/tests/board/ChessboardTest.cpp" <<'CPP'
#include <gtest/gtest.h>
#include "gtest/gtest.h"
#include "support/Fixtures.h"
#include "board/Chessboard.h"
CPP
  printf '%s\n' '#include "search/Search.h"' > "$t/tests/layers/Unchecked.h"
  printf '%s\n' 'target_link_libraries(x "$<LINK_GROUP:RESCAN,a,b>")' \
      > "$t/build/release/_deps/x/CMakeLists.txt"
}

# Each case: name | file:line: that the one violation line must start with |
# text it must contain | the change that plants the break.
cases=(
  'upward include in src|src/board/Chessboard.h:5:|"search/Search.h"|echo "#include \"search/Search.h\"" >> src/board/Chessboard.h'
  'spaced and indented include|src/platform/Thread.h:3:|"board/Chessboard.h"|echo "  #  include \"board/Chessboard.h\"" >> src/platform/Thread.h'
  'angle-bracket include|src/platform/Thread.h:3:|<search/Search.h>|echo "#include <search/Search.h>" >> src/platform/Thread.h'
  'relative include that leaves the folder|src/board/moves/MoveMaking.cpp:3:|../../search/Search.h|echo "#include \"../../search/Search.h\"" >> src/board/moves/MoveMaking.cpp'
  'include of a later folder from a folder with rooms|src/search/Search.cpp:3:|"ui/Window.h"|echo "#include \"ui/Window.h\"" >> src/search/Search.cpp'
  'upward include in tests|tests/board/ChessboardTest.cpp:5:|"search/Search.h"|echo "#include \"search/Search.h\"" >> tests/board/ChessboardTest.cpp'
  'tests/support above what it links|tests/support/Fixtures.h:3:|"ui/Window.h"|echo "#include \"ui/Window.h\"" >> tests/support/Fixtures.h'
  'tests/support folder without a CMakeLists.txt of its own|tests/support/more/Helper.h:1:|"ui/Window.h"|mkdir tests/support/more && echo "#include \"ui/Window.h\"" > tests/support/more/Helper.h'
  'upward link in torvale_library|src/board/CMakeLists.txt:7:|torvale_search|echo "torvale_library(torvale_board_extra torvale_search)" >> src/board/CMakeLists.txt'
  'upward link over several lines|src/platform/CMakeLists.txt:4:|torvale_board|printf "%s\n" "target_link_libraries(torvale_platform" "  PUBLIC" "    torvale_board)" >> src/platform/CMakeLists.txt'
  'LINK_INTERFACE_MULTIPLICITY|src/search/CMakeLists.txt:3:|LINK_INTERFACE_MULTIPLICITY|echo "set_property(TARGET torvale_search PROPERTY LINK_INTERFACE_MULTIPLICITY 3)" >> src/search/CMakeLists.txt'
  'LINK_GROUP outside src|CMakeLists.txt:3:|LINK_GROUP|echo "target_link_libraries(app PRIVATE \"\$<LINK_GROUP:RESCAN,torvale_board,torvale_search>\")" >> CMakeLists.txt'
  'folder not listed|src/extras/:|not listed|mkdir src/extras && echo "#include \"search/Search.h\"" > src/extras/Extra.cpp'
  'folder listed twice|src/LAYERS:6:|board|echo board >> src/LAYERS'
  'listed folder that does not exist|src/LAYERS:6:|src/extras/ does not exist|echo extras >> src/LAYERS'
  'room includes a later room|src/search/short/Mate.cpp:2:|"search/main/Main.h"|echo "#include \"search/main/Main.h\"" >> src/search/short/Mate.cpp'
  'relative include of a later room|src/search/runtime/Context.h:3:|"../short/Mate.h"|echo "#include \"../short/Mate.h\"" >> src/search/runtime/Context.h'
  'file outside the rooms includes a room|src/search/Search.cpp:3:|"search/runtime/Context.h"|echo "#include \"search/runtime/Context.h\"" >> src/search/Search.cpp'
  'room not listed|src/search/extra/:|not listed in src/search/ROOMS|mkdir src/search/extra'
  'listed room that does not exist|src/search/ROOMS:5:|src/search/gone/ does not exist|echo gone >> src/search/ROOMS'
  'room listed twice|src/search/ROOMS:5:|short is listed twice|echo short >> src/search/ROOMS'
  'room inside a room includes a later one|src/search/short/basic/Basic.h:4:|"search/short/solvers/Solver.h"|echo "#include \"search/short/solvers/Solver.h\"" >> src/search/short/basic/Basic.h'
  'relative include of a later room inside a room|src/search/short/basic/Basic.h:4:|"../solvers/Solver.h"|echo "#include \"../solvers/Solver.h\"" >> src/search/short/basic/Basic.h'
  'file directly in a room includes a room of its own|src/search/short/Mate.cpp:2:|"search/short/basic/Basic.h"|echo "#include \"search/short/basic/Basic.h\"" >> src/search/short/Mate.cpp'
  'lower room includes a room inside a later one|src/search/runtime/Context.h:3:|"search/short/basic/Basic.h"|echo "#include \"search/short/basic/Basic.h\"" >> src/search/runtime/Context.h'
  'room inside a room not listed|src/search/short/extra/:|not listed in src/search/short/ROOMS|mkdir src/search/short/extra'
  'ROOMS file of a folder that is no room|src/board/moves/ROOMS:|orders nothing|echo inner > src/board/moves/ROOMS && mkdir src/board/moves/inner'
)

case='clean tree'
clean="$work/clean"
make_clean_tree "$clean"
for how in "--root $clean" ""; do
  # Without --root the script checks the checkout it lives in.
  if [ -n "$how" ]; then out="$("$check" --root "$clean" 2>&1)"; rc=$?
  else out="$("$clean/scripts/check-layers" 2>&1)"; rc=$?; fi
  [ "$rc" -eq 0 ] && [ "$out" = "layers: ok" ] ||
    fail "expected 'layers: ok' and exit 0 (${how:-no argument}), got exit $rc:"$'\n'"$out"
done

for entry in "${cases[@]}"; do
  IFS='|' read -r case prefix needle plant <<< "$entry"
  tree="$work/case"
  rm -rf "$tree"
  cp -r "$clean" "$tree"
  (cd "$tree" && eval "$plant") || { fail "could not plant the break"; continue; }
  expect_one_violation --root "$tree"
done

# The calls: a small tree compiled into a build folder laid out as CMake
# lays out its objects.  The clean tree calls only down the order, into the
# files directly in a folder from its rooms, within one level of rooms, up
# only through an entry of the recursion, and to a virtual function of a
# later room through the object's table; each planted call must fail alone.
cxx="$(command -v c++ || command -v g++ || command -v clang++ || true)"
make_call_tree() {
  local t="$1"
  mkdir -p "$t"/src/{board/predicates/{low,high},search/{runtime,short,main,forcedmate}} "$t/scripts"
  cp "$check" "$t/scripts/check-layers"
  printf '%s\n' board search > "$t/src/LAYERS"
  printf '%s\n' predicates > "$t/src/board/ROOMS"
  printf '%s\n' low high > "$t/src/board/predicates/ROOMS"
  printf '%s\n' runtime short 'main forcedmate' > "$t/src/search/ROOMS"
  cat > "$t/src/board/Board.h" <<'CPP'
#pragma once
int BoardCount();
int LowCount();
int HighCount();
int SearchCount();
int MainCount();
int ForcedCount();
int FindMate();
struct TStack {
    virtual ~TStack() = default;
    virtual int Probe() { return 0; }
};
CPP
  printf '%s\n' '#include "board/Board.h"' 'int BoardCount() { return 1; }' > "$t/src/board/Board.cpp"
  printf '%s\n' '#include "board/Board.h"' 'int LowCount() { return BoardCount() + 1; }' \
      > "$t/src/board/predicates/low/Low.cpp"
  printf '%s\n' '#include "board/Board.h"' 'int HighCount() { return LowCount() + 1; }' \
      > "$t/src/board/predicates/high/High.cpp"
  cat > "$t/src/search/runtime/Context.h" <<'CPP'
#pragma once
#include "board/Board.h"
struct TContext : TStack {
    int Probe() override;
};
TStack* MakeContext();
CPP
  printf '%s\n' '#include "search/runtime/Context.h"' 'TStack* MakeContext() { return new TContext; }' \
      > "$t/src/search/runtime/Context.cpp"
  printf '%s\n' '#pragma once' 'int FindMate();' > "$t/src/search/runtime/SearchEntries.h"
  printf '%s\n' '#include "board/Board.h"' 'int SearchCount() { return HighCount() + FindMate(); }' \
      > "$t/src/search/short/Short.cpp"
  printf '%s\n' '#include "search/runtime/Context.h"' 'int MainCount() { return ForcedCount() + SearchCount(); }' \
      'int FindMate() { return MainCount(); }' 'int TContext::Probe() { return MainCount(); }' \
      > "$t/src/search/main/Main.cpp"
  printf '%s\n' '#include "board/Board.h"' 'int ForcedCount() { return FindMate() ? 1 : 0; }' \
      > "$t/src/search/forcedmate/Forced.cpp"
}
compile_call_tree() {
  local t="$1" src rel layer out
  rm -rf "$t/build"
  while IFS= read -r -d '' src; do
    rel="${src#"$t"/src/}"
    layer="${rel%%/*}"
    out="$t/build/src/$layer/CMakeFiles/torvale_$layer.dir/${rel#*/}.o"
    mkdir -p "$(dirname "$out")"
    "$cxx" -std=c++20 -O2 -c -I "$t/src" "$src" -o "$out" || return 1
  done < <(find "$t/src" -name '*.cpp' -print0)
}
# name | prefix | needle | the call planted (a file of its own, compiled)
call_cases=(
  'upward call between folders|src/board/Board.cpp:|SearchCount() of src/search/short/Short.cpp|echo "int SearchCount(); int BoardUp() { return SearchCount(); }" >> src/board/Board.cpp'
  'call into a later room|src/search/short/Short.cpp:|MainCount() of src/search/main/Main.cpp|echo "int ShortUp() { return MainCount(); }" >> src/search/short/Short.cpp'
  'call from a folder into its rooms|src/board/Board.cpp:|LowCount() of src/board/predicates/low/Low.cpp|echo "int BoardDown() { return LowCount(); }" >> src/board/Board.cpp'
  'call into a later room inside a room|src/board/predicates/low/Low.cpp:|HighCount() of src/board/predicates/high/High.cpp|echo "int LowUp() { return HighCount(); }" >> src/board/predicates/low/Low.cpp'
  'use of an object defined higher|src/search/runtime/Context.cpp:|g_Limit of src/search/short/Short.cpp|echo "int g_Limit = 3;" >> src/search/short/Short.cpp && echo "extern int g_Limit; int Limit() { return g_Limit; }" >> src/search/runtime/Context.cpp'
)
if [ -z "$cxx" ]; then
  echo "check-layers-test: no C++ compiler, the call cases are skipped"
else
  case='clean call tree'
  calls="$work/calls"
  make_call_tree "$calls"
  if ! compile_call_tree "$calls"; then
    fail "the clean call tree does not compile"
  else
    out="$("$check" --root "$calls" --calls "$calls/build" 2>&1)"; rc=$?
    [ "$rc" -eq 0 ] && [ "$out" = "layers: ok" ] || fail "expected 'layers: ok' and exit 0, got exit $rc:"$'\n'"$out"
    case='calls without a build'
    out="$("$check" --root "$calls" --calls "$work/nobuild" 2>&1)"; rc=$?
    [ "$rc" -eq 2 ] || fail "expected exit 2, got $rc:"$'\n'"$out"
    case='object of a file that is gone'
    tree="$work/case"; rm -rf "$tree"; cp -r "$calls" "$tree"
    printf '%s\n' 'int SearchCount(); int Gone() { return SearchCount(); }' > "$tree/src/board/Gone.cpp"
    compile_call_tree "$tree" && rm "$tree/src/board/Gone.cpp"
    out="$("$check" --root "$tree" --calls "$tree/build" 2>&1)"; rc=$?
    [ "$rc" -eq 0 ] || fail "expected exit 0 for a stale object, got $rc:"$'\n'"$out"
  fi
  for entry in "${call_cases[@]}"; do
    IFS='|' read -r case prefix needle plant <<< "$entry"
    tree="$work/case"
    rm -rf "$tree"
    cp -r "$calls" "$tree"
    (cd "$tree" && eval "$plant") && compile_call_tree "$tree" || { fail "could not plant the call"; continue; }
    # The planted call must be seen in the objects, not in the includes.
    out="$("$check" --root "$tree" 2>&1)"; rc=$?
    [ "$rc" -eq 0 ] || fail "the include check alone should pass, got exit $rc:"$'\n'"$out"
    expect_one_violation --root "$tree" --calls "$tree/build"
  done
fi

case='tree with src only'
mkdir -p "$work/bare/src/platform" && printf '%s\n' platform > "$work/bare/src/LAYERS"
out="$("$check" --root "$work/bare" 2>&1)"; rc=$?
[ "$rc" -eq 0 ] && [ "$out" = "layers: ok" ] || fail "expected 'layers: ok' and exit 0, got exit $rc:"$'\n'"$out"

case='tree without src/LAYERS'
"$check" --root "$work/missing" >/dev/null 2>&1; rc=$?
[ "$rc" -eq 2 ] || fail "expected exit 2, got $rc"

if [ "$failures" -gt 0 ]; then
  echo "$failures case(s) failed"
  exit 1
fi
echo "check-layers: clean trees, ${#cases[@]} planted includes and ${#call_cases[@]} planted calls behave as expected"
