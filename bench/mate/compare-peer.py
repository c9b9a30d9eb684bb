#!/usr/bin/env python3
"""Side-by-side speed of mate-search and a peer solver, one process a position.

usage: compare-peer.py MATE_SEARCH PEER_SCRIPT FILE.epd [FILE.epd ...] [--moves 3,4] [--timeout S]
                      [--baseline OTHER_MATE_SEARCH]

For every "FEN bm #N;" line (only the mate lengths given by --moves, when given) it runs
`MATE_SEARCH --threads 1` on a one-line EPD file and then the peer on the same position, one after the
other, so that both see the same machine load.  PEER_SCRIPT is the peer's EPD driver (a Python file
with problem(fen, n), uci(token), KEY_LINE and a default executable path), loaded to write the peer's
input and read its keys; the peer executable is the one that driver names.

Times are the processes' own CPU seconds (user + system), read from the finished child, so that a
busy machine stretches both sides alike.  Prints one line a position:
    <cpu ours> <cpu peer> <ratio ours/peer> <keys equal?> <FEN> #<N>
then the totals, the ratio of the sums, the median ratio and the five positions with the highest ratio.
With --baseline, an earlier mate-search runs on each position too, right before the other two, and
its CPU seconds and keys (compared with ours) are added to each line and to the totals.
"""
import importlib.util, os, re, resource, subprocess, sys, tempfile, time

LINE = re.compile(r'^(\S+ [wb] \S+ \S+)(?: \d+ \d+)? bm #(\d+);(?:\s*keys ([^;]*);)?')


def run(argv, timeout):
    """The child's CPU seconds and its standard output (None on timeout)."""
    proc = subprocess.Popen(argv, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True,
                            start_new_session=True)
    deadline = time.monotonic() + timeout
    out = []
    import selectors
    sel = selectors.DefaultSelector()
    sel.register(proc.stdout, selectors.EVENT_READ)
    timed_out = False
    while True:
        left = deadline - time.monotonic()
        if left <= 0:
            os.killpg(proc.pid, 9)
            timed_out = True
            break
        if not sel.select(min(left, 1.0)):
            continue
        chunk = proc.stdout.read1(65536) if hasattr(proc.stdout, 'read1') else proc.stdout.readline()
        if not chunk:
            break
        out.append(chunk)
    _, status, usage = os.wait4(proc.pid, 0)
    cpu = usage.ru_utime + usage.ru_stime
    return cpu, (None if timed_out else ''.join(out))


def main():
    args = sys.argv[1:]
    moves, timeout, baseline = None, 600.0, None
    if '--baseline' in args:
        i = args.index('--baseline'); baseline = args[i + 1]; del args[i:i + 2]
    if '--moves' in args:
        i = args.index('--moves'); moves = {int(x) for x in args[i + 1].split(',')}; del args[i:i + 2]
    if '--timeout' in args:
        i = args.index('--timeout'); timeout = float(args[i + 1]); del args[i:i + 2]
    if len(args) < 3:
        sys.exit(__doc__)
    ours, peer_script, files = args[0], args[1], args[2:]
    spec = importlib.util.spec_from_file_location('peer', peer_script)
    peer = importlib.util.module_from_spec(spec)
    spec.loader.exec_module(peer)
    peer_exe = os.path.expanduser('~/.cache/torvale-peers/popeye/py')

    rows = []
    for path in files:
        for line in open(path):
            m = LINE.match(line)
            if not m or (moves and int(m.group(2)) not in moves):
                continue
            fen, n = m.group(1), int(m.group(2))
            with tempfile.NamedTemporaryFile('w', suffix='.epd', delete=False) as fh:
                fh.write('%s bm #%d;\n' % (fen, n))
                epd = fh.name
            with tempfile.NamedTemporaryFile('w', suffix='.inp', delete=False) as fh:
                fh.write(peer.problem(fen, n))
                inp = fh.name
            cpu_base, out_base = run([baseline, '--threads', '1', epd], timeout) if baseline else (0.0, None)
            cpu_ours, out_ours = run([ours, '--threads', '1', epd], timeout)
            cpu_peer, out_peer = run([peer_exe, inp], timeout)
            os.unlink(epd); os.unlink(inp)
            def keys_of(out):
                if out is None:
                    return '?'
                for l in out.splitlines():
                    if ' keys ' in l and not l.startswith('solved'):
                        return l.split(' keys ', 1)[1].strip()
                return '?'
            keys_ours = keys_of(out_ours)
            keys_peer = '?'
            if out_peer is not None:
                found = [peer.uci(peer.KEY_LINE.match(l).group(1).split()[0])
                         for l in out_peer.splitlines() if peer.KEY_LINE.match(l)]
                keys_peer = ' '.join(sorted(found)) if found else '-'
            same = 'same' if keys_ours == keys_peer else 'DIFF(%s | %s)' % (keys_ours, keys_peer)
            ratio = cpu_ours / cpu_peer if cpu_peer > 0 else float('inf')
            rows.append((cpu_ours, cpu_peer, ratio, fen, n, cpu_base))
            if baseline:
                base_same = 'same' if keys_of(out_base) == keys_ours else 'BASE-DIFF(%s)' % keys_of(out_base)
                print('%8.3f %8.3f %8.3f %6.2f %s %s %s #%d' % (cpu_base, cpu_ours, cpu_peer, ratio, base_same, same, fen, n),
                      flush=True)
            else:
                print('%8.3f %8.3f %6.2f %s %s #%d' % (cpu_ours, cpu_peer, ratio, same, fen, n), flush=True)
    if not rows:
        return
    total_ours = sum(r[0] for r in rows)
    total_peer = sum(r[1] for r in rows)
    ratios = sorted(r[2] for r in rows)
    median = ratios[len(ratios) // 2] if len(ratios) % 2 else (ratios[len(ratios) // 2 - 1] + ratios[len(ratios) // 2]) / 2
    print('total %.3f s against %.3f s: ratio %.3f, median ratio %.3f, %d of %d slower than the peer'
          % (total_ours, total_peer, total_ours / total_peer, median, sum(1 for r in rows if r[2] > 1), len(rows)))
    if baseline:
        total_base = sum(r[5] for r in rows)
        print('baseline %.3f s: ratio to the peer %.3f, %d of %d slower than the peer'
              % (total_base, total_base / total_peer, sum(1 for r in rows if r[5] > r[1]), len(rows)))
    print('worst:')
    for r in sorted(rows, key=lambda r: -r[2])[:5]:
        print('%8.3f %8.3f %6.2f %s #%d' % r[:5])


if __name__ == '__main__':
    main()
