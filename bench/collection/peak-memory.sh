#!/bin/sh
# Peak resident memory of the program on a large generated collection: the
# file is read whole and one problem of it solved.  A collection should cost
# a few times its file.
#
#   bench/collection/peak-memory.sh [MB] [build/release]
set -eu
mb=${1:-100}
build=${2:-build/release}
here=$(dirname "$0")
file=${TMPDIR:-/tmp}/torvale-collection-${mb}mb.cp
[ -f "$file" ] || python3 "$here/make-collection.py" "$file" --mb "$mb"
/usr/bin/time -v "$build/src/app/torvale" --solve "$file" --problem 1 --threads 1 2>&1 |
    grep -E "Prob\.#|Maximum resident|Elapsed"
ls -l "$file" | awk '{ printf "file: %d MB\n", $5 / 1048576 }'
