#pragma once
#include <cstdint>
#include <string_view>

// The special-heuristics mask carried by every node (TChessboard::m_specialHeuristics):
// switches that restrict or steer the search.  0 means no heuristic is active.
using TSpecialHeuristics = uint32_t;

// The one table of the switches: enumerator, bit and name (as the problem
// files, the logs and the texts write it).  The enum, the names and the name
// parser all read it.  0x100, 0x10000000 and 0x20000000 have no switch.
#define TORVALE_SPECIAL_HEURISTICS(X)                                            \
    X(SH_AREKINGSNEAR, 0x1, "SH_AREKINGSNEAR")                                   \
    X(SH_SWEEPINGWHITEROOK, 0x2, "SH_SWEEPINGWHITEROOK")                         \
    X(SH_KEEPKINGONTHEEDGE, 0x4, "SH_KEEPKINGONTHEEDGE")                         \
    X(SH_ONECOLORPLAYPOSSIBLE, 0x8, "SH_ONECOLORPLAYPOSSIBLE")                   \
    X(SH_ZUGZWANGTRIANGLES, 0x10, "SH_ZUGZWANGTRIANGLES")                        \
    X(SH_DONTLEAVEMAINDIAGONAL, 0x20, "SH_DONTLEAVEMAINDIAGONAL")                \
    X(SH_KEEPKINGWITHINEXTEDGE, 0x40, "SH_KEEPKINGWITHINEXTEDGE")                \
    X(SH_DONTLETFIGUREUNBLOCK, 0x80, "SH_DONTLETFIGUREUNBLOCK")                  \
    X(SH_FINDFORCEDMATE, 0x200, "SH_FINDFORCEDMATE")                             \
    X(SH_DONTRECEDEBLACKKING, 0x400, "SH_DONTRECEDEBLACKKING")                   \
    X(SH_DONTLETPROMOTEDQUEENMOVE, 0x800, "SH_DONTLETPROMOTEDQUEENMOVE")         \
    X(SH_KEYLINE, 0x1000, "SH_KEYLINE")                                          \
    X(SH_KEYDIAGONAL, 0x2000, "SH_KEYDIAGONAL")                                  \
    X(SH_SAVEQUEENROOK, 0x4000, "SH_SAVEQUEEN/ROOK")                             \
    X(SH_DONTLOSEANYFIGURES, 0x8000, "SH_DONTLOSEANYFIGURES")                    \
    X(SH_DONTLETBLACKQUEENCHECKTWICE, 0x10000, "SH_DONTLETBLACKQUEENCHECKTWICE") \
    X(SH_USEBLOCKBLACKPAWNSLEVEL, 0x20000, "SH_USEBLOCKBLACKPAWNSLEVEL")         \
    X(SH_KEYSQUARE, 0x40000, "SH_KEYSQUARE")                                     \
    X(SH_ASSERTBLACKKINGSURROUNDED, 0x80000, "SH_ASSERTBLACKKINGSURROUNDED")     \
    X(SH_SINGLEQUEENMATE, 0x100000, "SH_SINGLEQUEENMATE")                        \
    X(SH_3MOVESTOMATE, 0x200000, "SH_3MOVESTOMATE")                              \
    X(SH_KEYWHITEFIGURE, 0x400000, "SH_KEYWHITEFIGURE")                          \
    X(SH_CAPTUREKNIGHT, 0x800000, "SH_CAPTUREKNIGHT")                            \
    X(SH_SKIPWORSTWHITEMOVES, 0x1000000, "SH_SKIPWORSTWHITEMOVES")               \
    X(SH_DONTLETPROMOTEDFIGUREMOVE, 0x2000000, "SH_DONTLETPROMOTEDFIGUREMOVE")   \
    X(SH_KEEPKINGNEARCORNER, 0x4000000, "SH_KEEPKINGNEARCORNER")                 \
    X(SH_SEASNAKE, 0x8000000, "SH_SEASNAKE")                                     \
    X(SH_REDUCTIONTOGLOBREGPOS, 0x40000000, "SH_REDUCTIONTOGLOBREGPOS")          \
    X(SH_ZUGZWANG, 0x80000000, "SH_ZUGZWANG")

enum : TSpecialHeuristics {
#define TORVALE_SH_ENUMERATOR(id, bit, name) id = bit,
    TORVALE_SPECIAL_HEURISTICS(TORVALE_SH_ENUMERATOR)
#undef TORVALE_SH_ENUMERATOR
};

// The name of a single switch ("SH_KEYSQUARE"); "..." for any value that is
// not exactly one named bit (0, an unnamed bit, several bits).
const char* GetSpecialHeuristicName(uint32_t bit);

// The lowest single bit whose name equals word, letters compared without
// case (an unnamed bit is "..."); -1 when no bit has that name.
int32_t FindSpecialHeuristicByName(std::string_view word);

// The three switches that confine the black king exclude each other in the
// directives and the problem's options: setting one clears the other two.
constexpr TSpecialHeuristics SH_KING_CONFINEMENT = SH_KEEPKINGONTHEEDGE | SH_KEEPKINGWITHINEXTEDGE | SH_ASSERTBLACKKINGSURROUNDED;
