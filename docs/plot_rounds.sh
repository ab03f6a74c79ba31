#!/usr/bin/env bash
# Plots the dissimilarity of every run of a sweep over its rounds, one colour per point.
# Usage: docs/plot_rounds.sh SWEEP_FOLDER OUT.png      (needs gnuplot: Debian gnuplot-nox)
set -euo pipefail
folder=$1
png=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# One data file per point, the runs of a point separated by blank lines; one title per point.
# Columns are found by their names in each file's header line.
awk -F, -v work="$work" '
    FNR == 1 { delete column; for (i = 1; i <= NF; ++i) column[$i] = i; next }
    NR == FNR {
        point[$column["run"]] = $column["point"]
        title[$column["point"]] = $column["groups"] " groups, discrimination " $column["discrimination"]
        next
    }
    {
        run = $column["run"]
        file = work "/point-" point[run] ".dat"
        if (run != last && last != "") print "" >> file
        last = run
        print $column["round"], $column["dissimilarity"] >> file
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
