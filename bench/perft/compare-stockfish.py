#!/usr/bin/env python3
"""Side-by-side perft rate of our perft and Stockfish's bulk-counting perft.

usage: compare-stockfish.py PERFT [--stockfish PATH] [--runs N] [--baseline OTHER_PERFT] [--bulk]

For each position of the table below it runs, in turn and N times (default 5): Stockfish's
`go perft D`, our PERFT "FEN" D (--bulk passes `--bulk`, which counts the last ply as Stockfish
does), and with --baseline an earlier perft binary (making every leaf, at depth D - 1).  Rates are nodes per CPU second of the finished child (user + system), so that a busy
machine stretches every side alike; Stockfish's start-up (its `go perft 1` run) is subtracted from
its time.  Prints one line a position with the median rates and the ratio ours / Stockfish, then the
rates of the summed nodes over the summed median times.  Node counts must agree, or it says so.
"""
import os, re, statistics, subprocess, sys

# Both sides count the same tree (the depth given); the depth of --baseline is one less when it makes
# every leaf, so that a run stays short.
POSITIONS = [
    ("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", 6),
    ("r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1", 5),
    ("8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1", 7),
    ("r2q1rk1/pP1p2pp/Q4n2/bbp1p3/Np6/1B3NBn/pPPP1PPP/R3K2R b KQ - 0 1", 5),
    ("rnbq1k1r/pp1Pbppp/2p5/8/2B5/8/PPP1NnPP/RNBQK2R w KQ - 1 8", 5),
]


def timed(argv, stdin=None):
    proc = subprocess.Popen(argv, stdin=subprocess.PIPE, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL,
                            text=True)
    if stdin is not None:
        proc.stdin.write(stdin)
    proc.stdin.close()
    out = proc.stdout.read()
    _, status, usage = os.wait4(proc.pid, 0)
    return usage.ru_utime + usage.ru_stime, out


def stockfish(path, fen, depth):
    cpu, out = timed([path], f"position fen {fen}\ngo perft {depth}\nquit\n")
    m = re.search(r"Nodes searched: (\d+)", out)
    return cpu, int(m.group(1)) if m else None


def ours(path, fen, depth, extra):
    cpu, out = timed([path] + extra + [fen, str(depth)])
    m = re.search(r"perft \d+ nodes (\d+)", out)
    return cpu, int(m.group(1)) if m else None


def main():
    args = sys.argv[1:]
    sf, runs, baseline, extra = "stockfish", 5, None, []
    if "--stockfish" in args:
        i = args.index("--stockfish"); sf = args[i + 1]; del args[i:i + 2]
    if "--runs" in args:
        i = args.index("--runs"); runs = int(args[i + 1]); del args[i:i + 2]
    if "--baseline" in args:
        i = args.index("--baseline"); baseline = args[i + 1]; del args[i:i + 2]
    if "--bulk" in args:
        args.remove("--bulk"); extra = ["--bulk"]
    if len(args) != 1:
        print(__doc__, file=sys.stderr)
        return 2
    perft = args[0]
    totals = {"sf": [0, 0.0], "ours": [0, 0.0], "base": [0, 0.0]}
    for fen, depth in POSITIONS:
        sf_depth = depth
        times = {"sf": [], "ours": [], "base": [], "start": []}
        nodes = {}
        for _ in range(runs):
            t, _ = stockfish(sf, fen, 1)
            times["start"].append(t)
            t, n = stockfish(sf, fen, sf_depth)
            times["sf"].append(t); nodes["sf"] = n
            t, n = ours(perft, fen, depth, extra)
            times["ours"].append(t); nodes["ours"] = n
            if baseline:
                t, n = ours(baseline, fen, depth - 1, [])
                times["base"].append(t); nodes["base"] = n
        sf_time = max(1e-6, statistics.median(times["sf"]) - statistics.median(times["start"]))
        med = {k: statistics.median(v) for k, v in times.items() if v}
        rate = {"sf": nodes["sf"] / sf_time, "ours": nodes["ours"] / max(1e-6, med["ours"])}
        totals["sf"][0] += nodes["sf"]; totals["sf"][1] += sf_time
        totals["ours"][0] += nodes["ours"]; totals["ours"][1] += med["ours"]
        line = (f"{rate['ours'] / 1e6:7.1f} M/s ours (perft {depth})  {rate['sf'] / 1e6:7.1f} M/s Stockfish "
                f"(perft {sf_depth})  ratio {rate['ours'] / rate['sf']:.3f}")
        if baseline:
            rate["base"] = nodes["base"] / max(1e-6, med["base"])
            totals["base"][0] += nodes["base"]; totals["base"][1] += med["base"]
            line += f"  baseline {rate['base'] / 1e6:7.1f} M/s"
        if nodes["sf"] != nodes["ours"]:
            line += "  NODE COUNTS DIFFER"
        print(f"{line}  {fen}", flush=True)
    r = {k: v[0] / v[1] for k, v in totals.items() if v[1] > 0}
    line = f"total: ours {r['ours'] / 1e6:.1f} M/s, Stockfish {r['sf'] / 1e6:.1f} M/s, ratio {r['ours'] / r['sf']:.3f}"
    if "base" in r:
        line += f"; baseline {r['base'] / 1e6:.1f} M/s, ours / baseline {r['ours'] / r['base']:.2f}"
    print(line)
    return 0


if __name__ == "__main__":
    sys.exit(main())
