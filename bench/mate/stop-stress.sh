#!/usr/bin/env bash
# Stops long solves at random moments and times each stop: every stop must
# bring the run's result line within a second.
#
#   bench/mate/stop-stress.sh [TORVALE] [ROUNDS] [THREADS] [MAX_SECONDS] [EPD] [MIN_SECONDS]
# (EPD: the long-mate corpus, by default shared/corpus/long-public.epd beside
# the checkout; MIN_SECONDS: the shortest delay, 0 by default)
#
# The rounds take turns between a problem without a stipulation (the program
# looks for a mate of any length from the game's third position, so that its
# first-move schedulers nest as deep as the solve goes) and the #12 positions
# of the long-mate corpus, each solved with `--solve --threads THREADS`
# (default 15).  After a random delay of up to MAX_SECONDS (default 60) the
# run gets SIGINT or SIGTERM, in turns.  A stop lasts from the signal to the
# run's result line ("... Stopped"); the end of the process, after the
# memory of the solve is given back, is timed too.  A run still alive 30 s
# after its signal is counted as hung: its threads' stacks are saved (with
# gdb, else their states are listed) and it is killed.
# Prints a line per round, then the count, the median and the largest stop
# and end, and exits 1 when a stop took a second or more, never ended, or
# ended with no result line.
set -u
BIN=${1:-build/release/src/app/torvale}
ROUNDS=${2:-40}
THREADS=${3:-15}
MAX_SECONDS=${4:-60}
ROOT=$(realpath "$(dirname "$0")/../..")
EPD=${5:-}
MIN_SECONDS=${6:-0}
if [ -z "$EPD" ]; then
    # The corpus lies beside the checkout (or beside the folder of worktrees).
    for candidate in "$ROOT/../shared/corpus/long-public.epd" "$ROOT/../../shared/corpus/long-public.epd"; do
        [ -f "$candidate" ] && EPD=$candidate && break
    done
fi
[ -n "$EPD" ] && EPD=$(realpath "$EPD")
BIN=$(realpath "$BIN")
DIR=$(mktemp -d /tmp/torvale-stop-stress.XXXXXX)
trap 'rm -rf "$DIR"' EXIT
# The solves write their records and logs into the current folder.
cd "$DIR" || exit 1

printf 'UTF-8\n1\n{\n  W: Ke1\n  B: Ke8\n  MOVES: Ng1-f3 Ng8-f6\n}\n' >open.cp
mapfile -t LONG < <(grep -h 'bm #12;' "$EPD" 2>/dev/null | sed 's/ w .*//')
if [ "${#LONG[@]}" -eq 0 ]; then
    echo "no #12 positions in $EPD: only the problem without a stipulation is stopped"
fi

now_ms() { echo $(( $(date +%s%N) / 1000000 )); }

stops=() exits=() slow=0 slow_exits=0 hung=0 lost=0
for ((round = 1; round <= ROUNDS; ++round)); do
    if (( round % 2 == 1 || ${#LONG[@]} == 0 )); then
        file=open.cp what="no stipulation"
    else
        fen=${LONG[$(( (round / 2) % ${#LONG[@]} ))]}
        printf 'UTF-8\n1 #12\n{\n  FEN: %s\n}\n' "$fen" >long.cp
        file=long.cp what="#12 $fen"
    fi
    signal=INT
    (( round % 4 == 0 || round % 4 == 3 )) && signal=TERM
    "$BIN" --solve "$file" --threads "$THREADS" >out.txt 2>err.txt &
    pid=$!
    delay_ms=$(( MIN_SECONDS * 1000 + 200 + (RANDOM * 32768 + RANDOM) % ((MAX_SECONDS - MIN_SECONDS) * 1000 + 1) ))
    sleep "$(printf '%d.%03d' $((delay_ms / 1000)) $((delay_ms % 1000)))"
    if ! kill -0 "$pid" 2>/dev/null; then
        wait "$pid"
        echo "round $round: $what: ended by itself before its stop at ${delay_ms} ms"
        continue
    fi
    threads=$(ls "/proc/$pid/task" 2>/dev/null | wc -l)
    start=$(now_ms)
    kill -s "$signal" "$pid"
    ended="" answered=""
    while (( $(now_ms) - start < 30000 )); do
        if [ -z "$answered" ] && grep -q 'Stopped' out.txt 2>/dev/null; then
            answered=$(now_ms)
        fi
        if ! kill -0 "$pid" 2>/dev/null; then
            ended=$(now_ms)
            break
        fi
        sleep 0.005
    done
    if [ -z "$ended" ]; then
        hung=$((hung + 1))
        said="no result line"
        [ -n "$answered" ] && said="stopped in $((answered - start)) ms"
        echo "round $round: $what: SIG$signal after ${delay_ms} ms, $threads threads: $said, still running after 30 s"
        if command -v gdb >/dev/null; then
            stacks=/tmp/torvale-stop-stress-hang-$pid.txt
            gdb -p "$pid" -batch -ex "thread apply all bt 16" >"$stacks" 2>&1
            echo "  the threads' stacks: $stacks"
        else
            for task in /proc/"$pid"/task/*; do
                printf '  thread %s %s %s\n' "${task##*/}" "$(awk '{print $3}' "$task/stat" 2>/dev/null)" \
                    "$(cat "$task/wchan" 2>/dev/null)"
            done
        fi
        kill -9 "$pid"
        wait "$pid" 2>/dev/null
        continue
    fi
    wait "$pid"
    status=$?
    [ -z "$answered" ] && grep -q 'Stopped' out.txt && answered=$ended
    if [ -z "$answered" ]; then
        echo "round $round: $what: SIG$signal after ${delay_ms} ms: ended (status $status) with no \"Stopped\" line"
        lost=$((lost + 1))
        continue
    fi
    ms=$((answered - start)) exit_ms=$((ended - start))
    stops+=("$ms")
    exits+=("$exit_ms")
    (( ms >= 1000 )) && slow=$((slow + 1))
    (( exit_ms >= 1000 )) && slow_exits=$((slow_exits + 1))
    echo "round $round: $what: SIG$signal after ${delay_ms} ms, $threads threads: stopped in ${ms} ms, ended in ${exit_ms} ms (status $status)"
done

median_largest() {
    local sorted
    mapfile -t sorted < <(printf '%s\n' "$@" | sort -n)
    if [ "${#sorted[@]}" -gt 0 ]; then
        echo "median ${sorted[$(( ${#sorted[@]} / 2 ))]} ms, largest ${sorted[$(( ${#sorted[@]} - 1 ))]} ms"
    else
        echo "none"
    fi
}
echo "stops ${#stops[@]}: $(median_largest "${stops[@]}"), a second or more ${slow}, hung ${hung}, no result line ${lost}"
echo "ends of the runs: $(median_largest "${exits[@]}"), a second or more ${slow_exits} (load average $(cut -d' ' -f1 /proc/loadavg))"
(( slow == 0 && hung == 0 && lost == 0 ))
