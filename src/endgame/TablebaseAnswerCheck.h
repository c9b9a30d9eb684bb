#pragma once
#include <string>

struct TTablebaseAnswer;

// The online tablebase lies outside the program: its answer is only ever
// used when it can be true of the position it was asked for.  A wrong answer
// would make the searches drop a real key, so every claim that can be
// checked cheaply is checked:
//  - the moves it lists are exactly the position's legal moves, each once
//    (the from-square holds a man of the side to move);
//  - a move that mates is a loss with distance 0 for the side mated, a move
//    that stalemates a draw, and no other move claims either;
//  - results and distances agree: a win is an odd number of plies to mate,
//    a loss an even one of at most 0, a draw has none, and the zeroing
//    distance has the result's sign (checked as the answer is read);
//  - the position's result is the best result of its moves for the side to
//    move, and its distance to mate the one its best move gives (the shortest
//    win, the longest loss) when the distances are there to tell;
//  - an answer that tells neither the result nor a distance is none.

// What the check found.
enum class TTablebaseAnswerCheck {
    Consistent,
    NoPosition,    // the key is no position the program can set up
    IllegalMove,   // a listed move the position does not have
    MissingMove,   // a legal move the answer does not list, or a move listed twice
    Inconsistent,  // results and distances that cannot all be true
};

// Checks the answer against the position of the key (a FEN, blanks written
// as " " or "_"); on a fault, pReason (when given) receives what was wrong,
// the move named in UCI.
TTablebaseAnswerCheck CheckTablebaseAnswer(const std::string& key, const TTablebaseAnswer& answer,
                                           std::string* pReason = nullptr);
