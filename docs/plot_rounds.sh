#!/usr/bin/env bash
# Plots the dissimilarity of every run of a sweep over its rounds, one colour per point.
# Usage: docs/plot_rounds.sh SWEEP_FOLDER OUT.png      (needs gnuplot: Debian gnuplot-nox)
set -euo pipefail
folder=$1
png=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# One data file per point, the runs of a point separated by blank lines; one title per point.
awk -F, -v work="$work" '
    NR == FNR { if (FNR > 1) { point[$1] = $2; title[$2] = $5 " groups, discrimination " $6 } ; next }
    FNR == 1 { next }
    {
        file = work "/point-" point[$1] ".dat"
        if ($1 != last && last != "") print "" >> file
        last = $1
        print $2, $9 >> file
    }
    END { for (p in title) print p, title[p] > (work "/titles") }
' "$folder/runs.csv" "$folder/rounds.csv"

plots=""
while read -r p title; do
    plots+="${plots:+, }'$work/point-$p.dat' using 1:2 with lines linecolor $((p + 1)) title '$title'"
done < <(sort -n "$work/titles")

gnuplot <<GNUPLOT
set terminal pngcairo size 800,450
set output '$png'
set xlabel 'round'
set ylabel 'dissimilarity (5 x 5 blocks)'
set yrange [0:1]
set key bottom right
plot $plots
GNUPLOT
