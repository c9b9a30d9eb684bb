#pragma once
#include <cstdint>

#include "board/node/Move.h"
#include "search/forcedmate/ForcedMateVariants.h"

class TChessboard;

// The variant the first forced-mate run of the root uses: the solving
// state's kind and VerifyHeuristics family, the moves log as asked, the
// register look-up without the queen cap, and the default depth group of
// the kind (9 for kinds 0 to 6, 11 above) unless the problem sets a depth
// of its own (the unlimited group: the searches take it from the problem).
// The settings' bytes are taken as they stand: a kind or family outside the
// axes gives a tuple outside the space, which the registry does not hold.
TFFMInstanceParams ChooseFirstFFMVariant(const TChessboard& root, TFFMLog log);

// The kind-3 variant of the same family, log and depth group, which the
// runs of kinds 0 to 2 try on a reply their own search did not mate.
TFFMInstanceParams ChooseFFMRetryVariant(const TFFMInstanceParams& variant);

// The searches one first forced-mate run calls: its own variant, and for
// kinds 0 to 2 the kind-3 retry (null when the run has none).
struct TFirstFFMRun {
    TFFMKind m_kind;
    TVerifyHeuristics m_verifyHeuristics;
    TFFMSearchFn m_pfnOwn;
    TFFMSearchFn m_pfnRetry;
};

// Whether the first move is one the run of the kind searches: a candidate
// of the kind's generator at the root, a move the single-defence rule
// admits, or a quiet move that threatens mate if Black passed (a mate in
// one; for a king move that comes from afar to two squares of the black
// king, a mate within four).
// bRepeated: the root repeats a position within 8 moves (read by kinds 0 to 2).
bool IsFirstFFMCandidate(TChessboard& root, const TMove& move, TFFMKind kind, bool bFirstSet, bool bRepeated);

// The first move at the root proved by the run: the move is made (a check
// under kind 0), Black is mated at once or every legal reply is mated by the
// run's search with the largest move bound, by the kind-3 retry or by the
// second chance of the main search in simplified endings.  A quiet move that
// leaves Black without a reply proves nothing.  1 proved (the root is then
// stored as a mate in its plies), 0 not proved.
// bRepeated: the root repeats a position within 8 moves, which sends the
// replies of kinds 0 to 2 to the kind-3 retry.
int8_t ProveFirstMoveByForcedMate(TChessboard& root, const TMove& move, const TFirstFFMRun& run, TFFMLog log,
                                  bool bRepeated);

// The counting-node step of the runs of kinds 7 to 9 after White took the
// black queen (the caller checks the gate): the kind-2 counting node of the
// variant's family and depth group searches the root, and the first move is
// proved when the node was proved by that very move.  A proof by another
// move, or by a register answer, a short solver, the preselection or the
// node's workers, names no move and proves nothing here; the run goes on
// with its own search.
bool ProvedByCountNode(TChessboard& root, const TMove& move, const TFFMInstanceParams& variant);
