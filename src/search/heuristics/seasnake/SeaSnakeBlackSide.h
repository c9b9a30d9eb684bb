#pragma once
#include <cstdint>

#include "board/movegen/LegalReplies.h"
#include "board/node/Chessboard.h"
#include "board/node/Move.h"
#include "board/node/NodeStack.h"
#include "board/node/SeaSnakeRecords.h"
#include "board/movegen/SideMoves.h"
#include "board/node/SquareList.h"

// The black side of a sea-snake structure: Black is close to zugzwang, every
// black figure but one is tied to its post, the black pawns are held, and
// one black line figure (the key figure) can only shuttle between its square
// and one safe square.  The tests move men and make moves on the node's
// child slots; every node is as before when they return.  Lists passed in
// are appended to (each square once) and never cleared.

// A copy of the node in its own child slot with the plies cut to `plies`
// (the node itself when it has no more), keeping the node's parent: the
// short solvers read the line above.
TChessboard& CappedCopy(TChessboard& node, uint16_t plies);
// White to move mates within the node's plies, at most nine, by the short
// solvers that keep their answers in the temporary register.
bool MatesWithinNinePlies(TChessboard& node);

// The lists the analysis fills beside its record.
struct TSeaSnakeLists {
    TSquareList guards;       // white men holding the mating net
    TSquareList64 tied;       // tied black figures
    TSquareList attackers;    // white men able to take on a square a black figure might use
    TSquareList recaptures;   // squares where a refutation takes the moved figure
    TSquareList others;       // free black men the structure tolerates
    TSquareList pawnBlockers; // white pawns holding black pawns
    TSquareList pawnPushes;   // targets of refuting white pawn advances
    uint8_t refutationDepth = 0; // 0 pattern mate, 1 short search, 2 two-ply search
};

// The structure at a node with White to move (with Black to move: after a
// Black pass; Black in check gives the empty record).  A record without key
// figure is a failure; on success the other-figures list is copied to the
// solving state's m_lstSeaSnakeOtherFigures.  With m_bSeaSnakeConfirmed set
// the stored m_SeaSnake is checked instead of a new one found: figures that
// break it join the other figures.
TSeaSnakeRecord AnalyzeSeaSnake(TChessboard& node, TSeaSnakeLists& lists, bool bAfterBlackPass);

// The black rook on (file, rank) is held: 0 it can get away, 1 every free
// neighbour passes the hold test, 2 it is confined to at most two squares on
// one line.  Its square and the squares it may use go to `destinations`.
uint8_t TestRookHold(TChessboard& node, int file, int rank, TSquareList& destinations, TSeaSnakeLists& lists);

// The black figure on the square cannot leave it without White mating at
// once or within a few moves.  The white men doing the work join the guards
// (restored as on entry when the answer is false); refutations that take the
// moved figure note its square, refuting pawn advances their target; the
// refutation depth rises to the deepest level used.  With White to move the
// question is asked after a White pass; with White in check the answer is
// false.
bool IsBlackPieceTied(TChessboard& node, int square, TSeaSnakeLists& lists);

// On the node after the black move (White to move) with the mating move:
// the white men that are the only guards of the squares around the black
// king, and the pinners of black men attacking the mating square, join the
// guards.  1 when every such square had a single guard.
uint8_t CollectMatingNetGuards(TChessboard& child, TSquareList& guards, const TMove& move);

// The black bishop on (file, rank) has at most one square to go to without
// being lost at once (White to move).  Its square and the safe squares go
// to `destinations`; the test stops at the third.
bool IsBlackBishopConfined(TChessboard& node, int file, int rank, TSquareList& destinations, TSeaSnakeLists& lists);

// A black figure could stand on (file, rank) without being taken: two free
// black defenders, or no white man but a tied guard able to take it.  The
// first white man that could take it joins the attackers.
bool IsDestinationSafeForBlackFigure(TChessboard& node, int file, int rank, TSeaSnakeLists& lists);

// The white king steps away to a square two or more from (file, rank)
// (respectively off it), not attacked by Black, preferring one where the
// recursive reply test fails; false when it cannot.  The king stays there.
bool StepWhiteKingAwayFrom(TChessboard& node, int file, int rank);
bool StepWhiteKingOffSquare(TChessboard& node, int file, int rank);

// White to move: a White move after which Black's every reply is mated in
// four, the moved man not simply lost; it is left in m_moveMateFound.
bool FindMateAfterSafeWhiteMove(TChessboard& node);

// Black to move: every reply that is made is mated at once (in two with
// three plies left), or Black is mated; false on stalemate or a refuting
// reply.
bool IsEveryBlackReplyMated(TChessboard& node);

// The black pawn on (file, rank) cannot run to promotion or free itself by a
// capture.  The white pawns doing it join the pawn blockers; `outSquare` gets
// the white rook that takes over the promotion square, 255 none.  keySquare
// is the key figure's square or 255; bAfterBlackPass leaves out the white
// pawns diagonally in front of the pawn's own square.
bool IsBlackPawnHeld(TChessboard& node, int file, int rank, const TSquareList& guards, TSquareList& pawnBlockers,
                     uint8_t& outSquare, uint8_t keySquare, bool bAfterBlackPass);

// Black to move at `after`: every reply that can be made is answered by
// `mates` on its node, and one was made or Black is mated.  A refuting
// reply answers false.
template <class F>
bool IsEveryReplyAnswered(TChessboard& after, F&& mates)
{
    TMove replies[MOVE_LIST_SIZE];
    const int k = GenerateBlackMovesBySquare(after, replies);
    TLegalBlackReplies walk(after, replies, k);
    while (walk.Next())
        if (!mates(walk.Child()))
            return false;
    if (walk.Refuted())
        return false;
    return walk.AnyMade() || after.m_blackKingChecker >= 0;
}
