#pragma once
#include <cstdint>

#include "board/movegen/BoardScratch.h"
#include "board/node/Chessboard.h"
#include "board/movegen/LegalReplies.h"
#include "board/movegen/SideMoves.h"

class TAggregatedTemporaryChessboardRegister;

// What the short solvers share: the look-ups and stores of their results in the problem's
// temporary register.
namespace short_solvers {

// Whether a search of the node may meet a Black reply that a heuristic
// bars although it is legal (Black's pawn moves under
// SH_USEBLOCKBLACKPAWNSLEVEL, at the context's ply, at or below the node):
// a mate found there holds only under that heuristic, since the barred
// reply is an escape the search did not try.
bool MayRestOnBarredReplies(const TChessboard& node);

// Black's replies at a node: the reply that refuted White at the last node of
// this ply goes first, the others keep their order; and the note of a new
// refutation.  The order decides only how soon a refutation is met.
void PutKnownRefutationFirst(TChessboard& node, TMove* replies, int n);
void NoteRefutation(TChessboard& node, const TMove& reply);

// Black's replies at `node`, in the order given, each made on the node's
// child slot: true when every reply the maker admits allows `mates` and one
// at least is admitted, or when Black, in check, has none (mate).  A reply
// the maker answers with 255 allows nothing.  With kLearn a refuting reply
// is noted for the ply.
template <bool kLearn, class F>
bool AllRepliesAllow(TChessboard& node, const TMove* replies, int n, F&& mates)
{
    TLegalBlackReplies walk(node, replies, n);
    bool bAllow = true;
    while (bAllow && walk.Next())
        bAllow = mates(walk.Child());
    if (!bAllow || walk.Refuted()) {
        if constexpr (kLearn)
            NoteRefutation(node, walk.Reply());
        return false;
    }
    return walk.AnyMade() || node.m_blackKingChecker >= 0;
}

// The node's result in the main table of the temporary register: 1 mate
// within `plies`, 0 no mate within them, 255 unknown.  Only for roots of more
// than 9 plies and nodes whose key is complete; 255 otherwise.
uint8_t LookUpResult(TChessboard& node, uint16_t plies);
// The answer of the main table for a mate within mateLimit plies, or no mate
// within at least noMateDepth plies: 1, 0 or 255.
uint8_t LookUpResult(TChessboard& node, uint16_t mateLimit, uint16_t noMateDepth);
// Stores the node as mate or no mate at `plies` when the rules allow it: a
// root of more than 9 plies, at least 3 plies left, no jump or stop for this
// worker, no abort, no suppression, a complete key, and no Black reply a
// heuristic barred in the node's reach (MayRestOnBarredReplies).  True when
// the rules allowed it (a full register may still drop it).
bool StoreResult(TChessboard& node, uint16_t plies, bool bMate);
// The depth a proved node is stored with: the plies it was proved in, longer
// by the plies a quicker-mate search below it accepted beyond its bound, so
// that the stored depth is never shorter than the mate.
uint16_t ProvenMateDepth(const TChessboard& node, uint16_t plies);
// Stores the node as no mate under its heuristics (mask and HeurParams), by
// the same rules.
bool StoreNoMateUnderHeuristics(TChessboard& node);
// Whether a result the node's search found stands for the position beyond
// this search: no jump or stop for this worker, no abort, no suppression, a
// complete key, no skipped line, and (for the squares-only table) no Black
// reply a heuristic barred in the node's reach.
bool IsResultFitForStore(const TChessboard& node, bool bSquaresOnly);
// The store rule: the register of the node's problem when a result of the
// node may be stored (in the squares-only table when bSquaresOnly, else
// under the node's heuristics), else null.
TAggregatedTemporaryChessboardRegister* RegisterForStore(TChessboard& node, bool bSquaresOnly);
// A result at `plies` in the sub-register of the node's heuristics key, by
// the same rules; a mate stored there is never read as a proof.  A node
// without heuristics (an empty mask) stores nothing there unless asked to,
// as the bounded search asks for its escapes (its White step keeps its
// results under that key too); the register's look-ups never read the
// empty mask's key back, so no search without heuristics takes such a doubt.
enum class TEmptyMask : uint8_t { StoresNothing, StoresToo };
bool StoreUnderHeuristicsAt(TChessboard& node, uint16_t plies, bool bNoMate,
                            TEmptyMask emptyMask = TEmptyMask::StoresNothing);

// Whether a no-mate found under the node's heuristics may decide the node:
// only in a search under heuristics (a non-empty mask, before the final
// pass).  The register reads such a result only under the mask and
// HeurParams it was found with.
bool MayTakeNoMateUnderHeuristics(const TChessboard& node);

} // namespace short_solvers
