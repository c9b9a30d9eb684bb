#!/usr/bin/env bash
# Kills table generations at random moments and solves after each kill: no
# answer may be wrong and no later generation may be blocked.
#
#   bench/tables/kill-loop.sh [TORVALE] [KILLS] [FOLDER]
#
# Each round starts `--precalculate R` (now and then two generators at once),
# kills it with SIGKILL after a random delay within one whole run's time,
# then analyses a rook's mate in two and one in six with whatever the folder
# holds: the answer must be the whole table's or the search's own (with no
# table), exactly.  Every tenth round and at the end a generation must run to its end
# within a minute, leave no temporary file and pass --verify-tables.  Last,
# pairs of analyses run while another process generates the table again
# and again.
set -u
BIN=${1:-build/release/src/app/torvale}
KILLS=${2:-60}
DIR=${3:-$(mktemp -d /tmp/torvale-kill-loop.XXXXXX)}
mkdir -p "$DIR"
# The runs work in the folder they were given: the solves write files of
# their own into the current folder.
BIN=$(realpath "$BIN")
DIR=$(realpath "$DIR")
cd "$DIR" || exit 1
TWO="k7/8/2K5/8/8/8/8/7R w - - 0 1"
SIX="k7/8/8/8/8/2K5/8/5R2 w - - 0 1"

analyse() { "$BIN" --analyse "$1" --moves "$2" --data-dir "${3:-$DIR}" 2>>"$DIR/warnings.txt"; }

# The answers with the whole table.
rm -rf "$DIR/Precalc"
start=$(date +%s%N)
"$BIN" --precalculate R --threads 2 --data-dir "$DIR" >/dev/null || { echo "the first generation failed"; exit 1; }
whole_ms=$(( ($(date +%s%N) - start) / 1000000 ))
REF_TWO=$(analyse "$TWO" 7) || exit 1
REF_SIX=$(analyse "$SIX" 6) || exit 1
mkdir -p "$DIR/none"
SEARCH_TWO=$(analyse "$TWO" 7 "$DIR/none") || exit 1
SEARCH_SIX=$(analyse "$SIX" 6 "$DIR/none") || exit 1
echo "whole run ${whole_ms} ms; the answers with the table:"
echo "$REF_TWO"
echo "$REF_SIX"

# The answer is the whole table's or the search's own.
sound() {
    [ -n "$1" ] && { [ "$1" == "$2" ] || [ "$1" == "$3" ]; }
}

kills=0 hits=0 wrong=0 blocked=0 completed=0 recovered=0 leftovers=0
complete_run() {
    local out
    if ! out=$(timeout 60 "$BIN" --precalculate R --threads 2 --data-dir "$DIR" 2>&1); then
        blocked=$((blocked + 1))
        echo "round $1: a generation did not end well: $out"
        return
    fi
    completed=$((completed + 1))
    local temps
    temps=$(find "$DIR/Precalc" -name '*.tmp*' | wc -l)
    if [ "$temps" -ne 0 ]; then
        leftovers=$((leftovers + temps))
        echo "round $1: $temps temporary file(s) left"
    fi
    if ! timeout 60 "$BIN" --verify-tables R --data-dir "$DIR" >/dev/null 2>&1; then
        blocked=$((blocked + 1))
        echo "round $1: the finished table fails its check"
    fi
}

for ((round = 1; round <= KILLS; ++round)); do
    delay=$(( RANDOM % (whole_ms + whole_ms / 4 + 1) ))
    "$BIN" --precalculate R --threads 2 --data-dir "$DIR" >"$DIR/gen.txt" 2>&1 &
    pid=$!
    second=""
    if (( round % 7 == 0 )); then
        "$BIN" --precalculate R --threads 2 --data-dir "$DIR" >"$DIR/gen2.txt" 2>&1 &
        second=$!
    fi
    sleep "$(printf '%d.%03d' $((delay / 1000)) $((delay % 1000)))"
    kills=$((kills + 1))
    if kill -0 "$pid" 2>/dev/null; then
        hits=$((hits + 1))
    fi
    kill -9 "$pid" 2>/dev/null
    wait "$pid" 2>/dev/null
    grep -q "was interrupted" "$DIR/gen.txt" && recovered=$((recovered + 1))
    if [ -n "$second" ]; then
        # The one that waited goes on alone and must end well.
        if ! timeout 60 tail --pid="$second" -f /dev/null; then
            blocked=$((blocked + 1))
            echo "round $round: the second generator did not end"
            kill -9 "$second" 2>/dev/null
        fi
        wait "$second" || { blocked=$((blocked + 1)); echo "round $round: the second generator failed: $(cat "$DIR/gen2.txt")"; }
    fi
    got_two=$(analyse "$TWO" 7) && got_six=$(analyse "$SIX" 6)
    status=$?
    if [ $status -ne 0 ] || ! sound "$got_two" "$REF_TWO" "$SEARCH_TWO" || ! sound "$got_six" "$REF_SIX" "$SEARCH_SIX"; then
        wrong=$((wrong + 1))
        echo "round $round (killed after ${delay} ms): wrong answer:"
        echo "$got_two"
        echo "$got_six"
    fi
    if (( round % 10 == 0 )); then
        complete_run "$round"
    fi
done
complete_run end

# Analyses while another process generates the table again and again.
during=0 during_wrong=0
(for ((k = 0; k < 8; ++k)); do "$BIN" --precalculate R --threads 2 --data-dir "$DIR" >/dev/null 2>&1; done) &
generators=$!
while kill -0 "$generators" 2>/dev/null; do
    got_two=$(analyse "$TWO" 7) && got_six=$(analyse "$SIX" 6) || got_two=""
    during=$((during + 1))
    if ! sound "$got_two" "$REF_TWO" "$SEARCH_TWO" || ! sound "$got_six" "$REF_SIX" "$SEARCH_SIX"; then
        during_wrong=$((during_wrong + 1))
        echo "while generating: wrong answer:"
        echo "$got_two"
        echo "$got_six"
    fi
done
wait "$generators"
wrong=$((wrong + during_wrong))
refused=$(grep -c "It is not used" "$DIR/warnings.txt" 2>/dev/null || true)
echo "kills: $kills (of a running generator: $hits), wrong answers: $wrong, blocked or failed generators: $blocked,"
echo "completed runs: $completed, runs that found an interrupted save and went on: $recovered, temporary files left: $leftovers,"
echo "table files refused by the solves: $refused; analyses while another process generated: $during, wrong: $during_wrong"
[ $wrong -eq 0 ] && [ $blocked -eq 0 ] && [ $leftovers -eq 0 ]
