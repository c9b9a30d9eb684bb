#pragma once
#include <cstdint>
#include <string>

class TChessboard;

// Position types of the precalculated tables: the non-king men of a position
// counted by kind and colour, written with one letter per man in the fixed
// order Q R B N P q r b n p (upper case White).  The type number packs the
// letters' codes (Q 1 .. p 10, X 11, x 12) as 4-bit digits, the first letter
// most significant, shifted left by one: bit 0 set marks a custom type.

constexpr const char* TYPE_LETTERS = "QRBNPqrbnpXx";
// At most this many letters make a simple type.
constexpr int MAX_TYPE_LETTERS = 5;

// The letters of the node's men; "" for bare kings.
std::string GetSimplePositionTypeString(const TChessboard& node);
// The type number of a letter string (0 for "", for letters outside the
// alphabet or for more than seven letters).
uint64_t TypeNumberOfLetters(const std::string& letters);
// The letters of a type number ("" below 2); with bMayBeCustom a number above
// 0x10000000 gives "CustomRegister (details not available)".
std::string PositionTypeNumberToText(uint64_t number, bool bMayBeCustom = false);
// The file name form: "_" after each lower-case letter, so that file systems
// that ignore case keep "Qr" and "QR" apart.
std::string MakeFileSafePattern(const std::string& letters);
// Puts a type text the user wrote ("rQ", "KQRk" with or without kings) into
// the fixed order; false with a reason for anything else.
bool NormalizeTypeText(const std::string& text, std::string& letters, std::string& error);
// A piece code of the board for a type letter, and back (0 for none).
uint8_t PieceCodeOfLetter(char letter);
char LetterOfPieceCode(uint8_t code);
