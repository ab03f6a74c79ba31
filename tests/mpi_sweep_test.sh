#!/usr/bin/env bash
# Sweeps over 2 MPI processes, one command line each. Agreeing, or differing in options that
# both read, they write exactly the files of process 0's sweep in one process, and process 0
# names the difference. When either refuses its command line, its options do not fit the start
# map, or they disagree on what to do (--help or --version, a start map), both end with status 2,
# process 0 says why, and no folder is made. Sweeps of worlds, and from a start map that only
# process 0 reads, write the files of one process too. A hang shows as the time limit's status.
set -euo pipefail
sweep=$1
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
as_root=()
[ "$(id -u)" -eq 0 ] && as_root=(--allow-run-as-root)
shared="--replicates 3 --seed 5"
lists="--groups 2,3 --search 3,global"
# shellcheck disable=SC2086
"$sweep" $shared $lists --rounds 8 --jobs 2 --out "$out/single"
# A 55 x 55 map of groups 1 and 2: --search 28 and --groups 3 do not fit it.
map="$out/map55.txt"
row=$(printf '0112%.0s' $(seq 14))
for _ in $(seq 55); do echo "${row:0:55}"; done >"$map"

# name | status | what process 0 says ("" for nothing) | process 0's options | process 1's
cases=(
    "the same options|0||$lists --rounds 8 --jobs 1|$lists --rounds 8 --jobs 1"
    "another round limit on process 1|0|the options differ: process 1 of 2 has --rounds 9, process 0 --rounds 8|$lists --rounds 8 --jobs 1|$lists --rounds 9 --jobs 1"
    "process 1 refuses --jobs|2|vantiro-sweep: process 1 of 2: --jobs|$lists --rounds 8 --jobs 1|$lists --rounds 8 --jobs 0"
    "process 0 refuses --jobs|2|vantiro-sweep: --jobs|$lists --rounds 8 --jobs 0|$lists --rounds 8 --jobs 1"
    "only process 1 asks for --version|2|process 1 of 2 was given --help or --version|$lists --rounds 8 --jobs 1|$lists --rounds 8 --jobs 1 --version"
    "only process 0 asks for --version|2|process 0 was given --help or --version and process 1 of 2 was not|$lists --rounds 8 --jobs 1 --version|$lists --rounds 8 --jobs 1"
    "only process 0 asks for --help|2|process 0 was given --help or --version and process 1 of 2 was not|$lists --rounds 8 --jobs 1 --help|$lists --rounds 8 --jobs 1"
    "only process 1 is given --start|2|process 1 of 2 was given --start and process 0 was not|--search 3,9 --rounds 8 --jobs 2|--search 3,9 --rounds 8 --jobs 2 --start $map"
    "only process 0 is given --start|2|process 0 was given --start and process 1 of 2 was not|--search 3,9 --rounds 8 --jobs 2 --start $map|--search 3,9 --rounds 8 --jobs 2"
    "process 1's --search is too wide for the map|2|vantiro-sweep: process 1 of 2: --search: 28 rings is outside 1 to 27|--search 3 --rounds 8 --jobs 1 --start $map|--search 28 --rounds 8 --jobs 1 --start $map"
    "process 1's --groups does not match the map|2|vantiro-sweep: process 1 of 2: --groups: the start map's highest group is 2|--search 3 --rounds 8 --jobs 1 --start $map|--groups 3 --search 3 --rounds 8 --jobs 1 --start $map"
)
failures=0
for row in "${cases[@]}"; do
    IFS='|' read -r name expected mentions first second <<<"$row"
    rm -rf "$out/cluster"
    status=0
    # shellcheck disable=SC2086
    timeout -k 10 60 mpirun "${as_root[@]}" --oversubscribe -np 1 "$sweep" $shared $first --out "$out/cluster" \
        : -np 1 "$sweep" $shared $second --out "$out/cluster" >"$out/printed" 2>"$out/messages" || status=$?
    if [ "$status" -ne "$expected" ]; then
        echo "$name: status $status, expected $expected"; cat "$out/messages"; failures=$((failures + 1)); continue
    fi
    if [ "$expected" -eq 0 ] && ! diff -r "$out/single" "$out/cluster"; then
        echo "$name: the files differ from those of one process"; failures=$((failures + 1))
    fi
    if [ "$expected" -ne 0 ] && [ -e "$out/cluster" ]; then
        echo "$name: left $out/cluster behind"; failures=$((failures + 1))
    fi
    if [ -n "$mentions" ] && ! grep -qF -- "$mentions" "$out/messages"; then
        echo "$name: no message naming '$mentions'"; cat "$out/messages"; failures=$((failures + 1))
    fi
    # Nothing was damaged on the way, and a refused --help or --version prints nothing.
    if grep -qF "damaged" "$out/messages"; then
        echo "$name: a message speaks of damage"; cat "$out/messages"; failures=$((failures + 1))
    fi
    if [ "$expected" -ne 0 ] && [ -s "$out/printed" ]; then
        echo "$name: printed on standard output"; head -3 "$out/printed"; failures=$((failures + 1))
    fi
done

# Worlds, and a start map: the files of one process. A named pipe can be read once: were
# process 1 to read the map too, it would wait for ever.
worlds="--size 40,31x45 --density 0.6,0.9 --shares 70/30 --radius 5,15 --search 3,global --rounds 5 --replicates 2 --seed 6"
# shellcheck disable=SC2086
"$sweep" $worlds --jobs 2 --out "$out/worlds-single"
# shellcheck disable=SC2086
timeout -k 10 120 mpirun "${as_root[@]}" --oversubscribe -np 2 "$sweep" $worlds --jobs 1 --out "$out/worlds-cluster" ||
    { echo "worlds: status $?"; failures=$((failures + 1)); }
diff -r "$out/worlds-single" "$out/worlds-cluster" || { echo "worlds: the files differ"; failures=$((failures + 1)); }
printf '0120\n1000\n0021\n' >"$out/map.txt"
mkfifo "$out/map"
cat "$out/map.txt" >"$out/map" &
start="--radius 1 --search 1 --rounds 3 --replicates 4 --seed 7"
# shellcheck disable=SC2086
"$sweep" --start "$out/map.txt" $start --out "$out/start-single"
# shellcheck disable=SC2086
timeout -k 10 120 mpirun "${as_root[@]}" --oversubscribe -np 2 "$sweep" --start "$out/map" $start --jobs 1 \
    --out "$out/start-cluster" || { echo "start map: status $?"; failures=$((failures + 1)); }
for file in runs.csv rounds.csv; do
    diff "$out/start-single/$file" "$out/start-cluster/$file" || { echo "start map: $file differs"; failures=$((failures + 1)); }
done
# Process 0 waits for a start map's writer that never writes: SIGTERM ends the wait, and every
# process with it, as an interrupted sweep ends, with no folder made. Signalled until it ends,
# so that a signal before the wait is no matter; a sweep that goes on waiting fails by the
# time limit's status.
mkfifo "$out/silent"
sleep 120 >"$out/silent" &
writer=$!
status=0
# shellcheck disable=SC2086
timeout -k 10 60 mpirun "${as_root[@]}" --oversubscribe -np 2 "$sweep" --start "$out/silent" $start --jobs 1 \
    --out "$out/stopped" >/dev/null 2>"$out/messages" &
cluster=$!
# Once the writer's open has returned, process 0 has opened the map too and waits to read it.
while [ "$(cat "/proc/$writer/comm" 2>/dev/null)" != sleep ]; do sleep 0.05; done
while kill -0 "$cluster" 2>/dev/null; do
    for pid in $(pgrep -x vantiro-sweep); do
        if grep -qF -- "$out/silent" "/proc/$pid/cmdline" 2>/dev/null &&
            tr '\0' '\n' 2>/dev/null <"/proc/$pid/environ" | grep -qx OMPI_COMM_WORLD_RANK=0; then
            kill -TERM "$pid" 2>/dev/null || true
        fi
    done
    sleep 0.2
done
wait "$cluster" || status=$?
kill "$writer" 2>/dev/null || true
if [ "$status" -eq 0 ] || [ "$status" -eq 124 ] || [ "$status" -eq 137 ]; then
    echo "a signal in the wait for the map: status $status"; cat "$out/messages"; failures=$((failures + 1))
fi
grep -qF "interrupted; repeat the command to resume" "$out/messages" ||
    { echo "a signal in the wait for the map: no word of the interruption"; cat "$out/messages"; failures=$((failures + 1)); }
[ ! -e "$out/stopped" ] || { echo "a signal in the wait for the map: left a folder"; failures=$((failures + 1)); }
[ "$failures" -eq 0 ]
echo "2 ranks wrote the files of the single process, and ended together when one refused its options"
