#pragma once

class TChessboard;

// Short mate solvers of a White-to-move node that store what they prove in
// the problem's temporary register: every White move, every Black reply
// mated at once or refuted by a short continuation.  True is a mate (its
// first move in the solving state's m_moveMateFound, stored with depth 3, or
// 5 / 9 when a continuation was needed); false proves no mate in two (stored
// as no mate at depth 3).
//  - plain (a mate in two): no continuation, every reply mated in one.
//  - ByChecks (5 plies): continuations are checks with at most two answers,
//    each mated in one.
//  - Ex2 (5 plies): also captures that set up a discovered check or a pin,
//    and safe queen promotions, with any number of answers mated in one.
//  - Ex (7 or 9 plies): also, after a reply that checks with a man White can
//    take, every White move; deeper answer tests; and one deferred checking
//    reply answered by a capture of the checker.
bool SolveShortWithRegister(TChessboard& node);
bool SolveShortWithRegisterByChecks(TChessboard& node);
bool SolveShortWithRegisterEx2(TChessboard& node);
bool SolveShortWithRegisterEx(TChessboard& node);
