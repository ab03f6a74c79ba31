#!/usr/bin/env bash
# A sweep spread over 2 MPI processes writes exactly the files of the same sweep in one process.
set -euo pipefail
sweep=$1
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
args=(--groups 2,3 --search 3,global --rounds 8 --replicates 3 --seed 5)
"$sweep" "${args[@]}" --jobs 2 --out "$out/single"
as_root=()
[ "$(id -u)" -eq 0 ] && as_root=(--allow-run-as-root)
mpirun "${as_root[@]}" --oversubscribe -np 2 "$sweep" "${args[@]}" --jobs 1 --out "$out/cluster"
diff -r "$out/single" "$out/cluster"
echo "2 ranks wrote the files of the single process"
