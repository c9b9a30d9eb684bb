#!/bin/bash
# Builds the libFuzzer target of the problem-file reader and writer (not part
# of the CMake build):
#   fuzz/build-problem-fuzzers.sh [OUTPUT_DIR]      (default: build/fuzz-problems)
# then run, e.g.:
#   OUTPUT_DIR/ProblemParserFuzz -max_total_time=300 -dict=fuzz/ProblemParserFuzz.dict OUTPUT_DIR/corpus-problems
set -euo pipefail
ROOT=$(cd "$(dirname "$0")/.." && pwd)
OUT=${1:-$ROOT/build/fuzz-problems}
mkdir -p "$OUT/obj" "$OUT/corpus-problems"
CXX=${CXX:-clang++}
FLAGS="-std=c++20 -O1 -g -fno-omit-frame-pointer -fsanitize=address,undefined -fno-sanitize-recover=undefined -fconstexpr-steps=200000000 -I$ROOT/src"

# The engine's sources.
SOURCES=$(ls "$ROOT"/src/board/*.cpp "$ROOT"/src/search/*.cpp "$ROOT"/src/platform/*.cpp "$ROOT"/src/registers/*.cpp \
  "$ROOT"/src/problems/*.cpp)
. "$ROOT/fuzz/fuzz-archive.sh"
build_fuzz_archive "$OUT/libproblems.a" $SOURCES

$CXX $FLAGS -fsanitize=fuzzer "$ROOT/fuzz/ProblemParserFuzz.cpp" "$OUT/libproblems.a" -lpthread -o "$OUT/ProblemParserFuzz"

# Seeds: the collections of the tests.
cp "$ROOT"/tests/data/problemfile_*.cp "$OUT/corpus-problems/"
printf '%s' 'UTF-8
1 #2 { W: Ke1, Qd1 B: Ke8 A: Qd1-d7 }' > "$OUT/corpus-problems/small"
printf '%s' '5 { W: Ke1 B: Ke8 MOVES: e2-e4 e7-e5 Ng1-f3 0-0 }' > "$OUT/corpus-problems/moves"
echo "built $OUT/ProblemParserFuzz"
