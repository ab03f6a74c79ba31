#!/usr/bin/env bash
# A sweep spread over 2 MPI processes writes exactly the files of the same sweep in one process,
# for the default world, for a sweep of worlds, and from a start map that only process 0 reads.
set -euo pipefail
sweep=$1
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
as_root=()
[ "$(id -u)" -eq 0 ] && as_root=(--allow-run-as-root)
compare() {
    local name=$1
    shift
    "$sweep" "$@" --jobs 2 --out "$out/$name-single"
    mpirun "${as_root[@]}" --oversubscribe -np 2 "$sweep" "$@" --jobs 1 --out "$out/$name-cluster"
    diff -r "$out/$name-single" "$out/$name-cluster"
}
compare default --groups 2,3 --search 3,global --rounds 8 --replicates 3 --seed 5
compare worlds --size 40,31x45 --density 0.6,0.9 --shares 70/30 --radius 5,15 --search 3,global --rounds 5 \
    --replicates 2 --seed 6
# A named pipe can be read once: were process 1 to read it too, it would wait for ever.
printf '0120\n1000\n0021\n' > "$out/map.txt"
mkfifo "$out/map"
cat "$out/map.txt" > "$out/map" &
"$sweep" --start "$out/map.txt" --radius 1 --search 1 --rounds 3 --replicates 4 --seed 7 --out "$out/start-single"
mpirun "${as_root[@]}" --oversubscribe -np 2 "$sweep" --start "$out/map" --radius 1 --search 1 --rounds 3 \
    --replicates 4 --seed 7 --jobs 1 --out "$out/start-cluster"
diff "$out/start-single/runs.csv" "$out/start-cluster/runs.csv"
diff "$out/start-single/rounds.csv" "$out/start-cluster/rounds.csv"
echo "2 ranks wrote the files of the single process"
