#!/bin/bash
# Builds the libFuzzer targets of the FEN reader and the move-text readers
# (not part of the CMake build):
#   fuzz/build-notation-fuzzers.sh [OUTPUT_DIR]      (default: build/fuzz-notation)
# then run, e.g.:
#   OUTPUT_DIR/FenReaderFuzz -max_total_time=300 OUTPUT_DIR/corpus-fen
#   OUTPUT_DIR/MoveNotationFuzz -max_total_time=300 OUTPUT_DIR/corpus-moves
set -euo pipefail
ROOT=$(cd "$(dirname "$0")/.." && pwd)
OUT=${1:-$ROOT/build/fuzz-notation}
mkdir -p "$OUT/obj" "$OUT/corpus-fen" "$OUT/corpus-moves"
CXX=${CXX:-clang++}
FLAGS="-std=c++20 -O1 -g -fno-omit-frame-pointer -fsanitize=address,undefined -fconstexpr-steps=200000000 -I$ROOT/src"

# The engine's sources the readers need.
SOURCES=$(ls "$ROOT"/src/board/*.cpp "$ROOT"/src/search/*.cpp "$ROOT"/src/platform/*.cpp)
SOURCES="$SOURCES $ROOT/src/problems/Fen.cpp $ROOT/src/problems/MoveNotation.cpp $ROOT/src/problems/TextUtilities.cpp
  $ROOT/src/problems/PlacementShift.cpp $ROOT/src/problems/SortIndications.cpp $ROOT/src/problems/VariantLines.cpp
  $ROOT/src/problems/PastedSourceText.cpp $ROOT/src/problems/pending.cpp"
. "$ROOT/fuzz/fuzz-archive.sh"
build_fuzz_archive "$OUT/libnotation.a" $SOURCES

for target in FenReaderFuzz MoveNotationFuzz; do
  $CXX $FLAGS -fsanitize=fuzzer "$ROOT/fuzz/$target.cpp" "$OUT/libnotation.a" -lpthread -o "$OUT/$target"
done

# Seeds.
printf '%s' 'rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1' > "$OUT/corpus-fen/start"
printf '%s' 'r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w Kq e3 0 1' > "$OUT/corpus-fen/kiwipete"
printf '%s' 'wsghkgsw/pppppppp/8/8/8/8/PPPPPPPP/WSGHKGSW' > "$OUT/corpus-fen/polish"
printf '%s' '1st Prize
Tourney 1985
#3
4k3/8/8/8/8/8/8/4K2R' > "$OUT/corpus-fen/source"
printf '\000%s' 'Ng1-f3' > "$OUT/corpus-moves/knight"
printf '\001%s' 'e7:d6+' > "$OUT/corpus-moves/enpassant"
printf '\003%s' '0-0-0' > "$OUT/corpus-moves/castling"
printf '\005%s' 'b7:a8Q#' > "$OUT/corpus-moves/promotion"
printf '\000%s' '1.Kd4-e5; 2.Nf6-g8; ~3.Ng8:h6*++' > "$OUT/corpus-moves/indications"
printf '\000%s' '{Main variant} e2-e4[c] e7-e5 Ng1-f3' > "$OUT/corpus-moves/variant"
echo "built $OUT/FenReaderFuzz and $OUT/MoveNotationFuzz"
