#!/usr/bin/env python3
"""Writes a large problem collection of random legal positions, for measuring
what a collection costs in memory (peak resident size) as it is read, listed,
saved and solved.

    bench/collection/make-collection.py OUT.cp [--mb 100] [--seed 1]

The problems are short (a few men, a stipulation, now and then a description,
an answer or a tag), about 70 bytes each, as in a large collection of
miniatures.  Run the program on the file under /usr/bin/time -v, e.g.

    /usr/bin/time -v build/release/src/app/torvale --solve OUT.cp --problem 1 --threads 1
"""
import argparse
import random

FILES = "abcdefgh"


def square_name(sq):
    return FILES[sq % 8] + str(sq // 8 + 1)


def attacks(board, sq, target):
    """Whether the piece on sq attacks target (board: square -> letter)."""
    piece = board[sq]
    kind = piece.upper()
    f0, r0 = sq % 8, sq // 8
    f1, r1 = target % 8, target // 8
    df, dr = f1 - f0, r1 - r0
    if kind == "K":
        return max(abs(df), abs(dr)) == 1
    if kind == "N":
        return sorted((abs(df), abs(dr))) == [1, 2]
    if kind == "P":
        forward = 1 if piece.isupper() else -1
        return dr == forward and abs(df) == 1
    lines = []
    if kind in "RQ":
        lines += [(1, 0), (-1, 0), (0, 1), (0, -1)]
    if kind in "BQ":
        lines += [(1, 1), (1, -1), (-1, 1), (-1, -1)]
    for sf, sr in lines:
        f, r = f0 + sf, r0 + sr
        while 0 <= f < 8 and 0 <= r < 8:
            s = r * 8 + f
            if s == target:
                return True
            if s in board:
                break
            f, r = f + sf, r + sr
    return False


def attacked_by(board, target, white):
    return any(attacks(board, sq, target) for sq, p in board.items() if p.isupper() == white and sq != target)


def random_position(rng):
    while True:
        board = {}
        squares = rng.sample(range(64), 2)
        board[squares[0]] = "K"
        board[squares[1]] = "k"
        for letter in rng.choices("QRRBBNNPPPP", k=rng.randint(1, 4)) + \
                      [c.lower() for c in rng.choices("QRBNPPP", k=rng.randint(0, 3))]:
            free = [s for s in range(64) if s not in board and not (letter in "Pp" and s // 8 in (0, 7))]
            board[rng.choice(free)] = letter
        black_king = next(s for s, p in board.items() if p == "k")
        # White to move: Black may not stand in check.
        if not attacked_by(board, black_king, True):
            return board


def fen(board):
    rows = []
    for r in range(7, -1, -1):
        row, empty = "", 0
        for f in range(8):
            p = board.get(r * 8 + f)
            if p is None:
                empty += 1
                continue
            if empty:
                row += str(empty)
                empty = 0
            row += p
        rows.append(row + (str(empty) if empty else ""))
    return "/".join(rows)


def men(board, white):
    order = "KQRBNP"
    listed = sorted(((order.index(p.upper()), s) for s, p in board.items() if p.isupper() == white))
    return ", ".join(order[k] + square_name(s) if k < 5 else square_name(s) for k, s in listed)


def problem(rng, number):
    board = random_position(rng)
    lines = [f"{number} #{rng.randint(2, 5)}"]
    if rng.random() < 0.1:
        lines.append("//#TAGS\n//#miniature")
    lines.append("{")
    if rng.random() < 0.2:
        lines.append(f"  D: Study {rng.randint(1, 9999)}")
    if rng.random() < 0.5:
        lines.append(f"  FEN: {fen(board)}")
    else:
        lines.append(f"  W: {men(board, True)}")
        lines.append(f"  B: {men(board, False)}")
    lines.append("}")
    return "\n".join(lines) + "\n\n"


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("out")
    parser.add_argument("--mb", type=float, default=100)
    parser.add_argument("--seed", type=int, default=1)
    args = parser.parse_args()
    rng = random.Random(args.seed)
    limit = int(args.mb * 1024 * 1024)
    written, number = 0, 0
    with open(args.out, "w", encoding="utf-8", newline="\r\n") as out:
        out.write("UTF-8\n\n")
        while written < limit:
            number += 1
            text = problem(rng, number)
            out.write(text)
            written += len(text) + text.count("\n")
    print(f"{number} problems, {written} bytes")


if __name__ == "__main__":
    main()
