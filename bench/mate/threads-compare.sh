#!/usr/bin/env bash
# How one long solve uses its threads: solves chosen positions of an EPD file
# with `torvale --solve` on each thread count given, one at a time, and prints
# per position and count the wall and processor seconds, the key and the
# program log's line of how the search threads and the scheduler searches
# spent their time (working is processor time, waiting the rest).
#
#   bench/mate/threads-compare.sh [-b TORVALE] [-t "1 15"] [-r REPEATS] FILE.epd N...
#
# N are position numbers of FILE.epd (the first position is 1; comment
# lines do not count).  Each solve runs in a fresh folder, so no register of
# an earlier run answers for it.  On a loaded machine compare the processor
# seconds and the working/waiting split rather than the wall time.
set -u
BIN=build/release/src/app/torvale
COUNTS="1 15"
REPEATS=1
while getopts "b:t:r:" opt; do
    case $opt in
    b) BIN=$OPTARG ;;
    t) COUNTS=$OPTARG ;;
    r) REPEATS=$OPTARG ;;
    *) exit 2 ;;
    esac
done
shift $((OPTIND - 1))
if [ $# -lt 2 ]; then
    echo "usage: $0 [-b TORVALE] [-t \"1 15\"] [-r REPEATS] FILE.epd N..." >&2
    exit 2
fi
EPD=$(realpath "$1")
shift
BIN=$(realpath "$BIN")
WORK=$(mktemp -d /tmp/threads-compare.XXXXXX)
trap 'rm -rf "$WORK"' EXIT

for n in "$@"; do
    line=$(grep -v '^#' "$EPD" | grep -v '^$' | sed -n "${n}p")
    if [ -z "$line" ]; then
        echo "position $n: not in $EPD" >&2
        exit 2
    fi
    fen=${line%% w *}
    moves=$(echo "$line" | sed -E 's/.* bm #([0-9]+).*/\1/')
    printf '%s #%s (position %s)\n' "$fen" "$moves" "$n"
    for t in $COUNTS; do
        for ((i = 1; i <= REPEATS; ++i)); do
            dir="$WORK/$n-$t-$i"
            mkdir -p "$dir"
            printf '%s #%s\n{\n    FEN: %s\n}\n' "$n" "$moves" "$fen" > "$dir/p.cp"
            (cd "$dir" && /usr/bin/time -f "%e %U %S" -o time.txt "$BIN" --solve p.cp --threads "$t" > out.txt 2> err.txt)
            read -r wall user sys < "$dir/time.txt"
            key=$(grep -o 'Prob\.#[0-9]* [^ ]* [^ ]*' "$dir/out.txt" | head -1 | cut -d' ' -f3)
            log=$(grep 'search threads ended' "$dir/zadodERO.log" 2>/dev/null | tail -1 | sed 's/.*Problem [0-9]*: //')
            printf '  %2s threads: %6.1f s wall, %6.1f s cpu, key %s; %s\n' "$t" "$wall" "$(echo "$user + $sys" | bc)" "${key:--}" "$log"
        done
    done
done
