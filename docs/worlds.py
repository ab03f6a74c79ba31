"""Final dissimilarity against the side of the grid: square worlds of 55 to 440 cells a side at
the default density and shares, three seeds each, drawn into a PNG.
PYTHONPATH=build/python /usr/bin/python3 docs/worlds.py [PNG [ROUNDS [SIDES]]]"""
import sys

import matplotlib.pyplot as plt
import vantiro

png = sys.argv[1] if len(sys.argv) > 1 else "worlds.png"
rounds = int(sys.argv[2]) if len(sys.argv) > 2 else 100
sides = [int(side) for side in sys.argv[3].split(",")] if len(sys.argv) > 3 else [55, 110, 220, 440]
for seed in (1, 2, 3):
    final = [vantiro.run(rows=side, cols=side, rounds=rounds, seed=seed).metrics["dissimilarity"][-1] for side in sides]
    plt.plot(sides, final, "o-", label=f"seed {seed}")
plt.xscale("log", base=2)
plt.xticks(sides, [str(side) for side in sides])
plt.xlabel("side of the grid (cells)")
plt.ylabel("final dissimilarity (5 x 5 blocks)")
plt.legend()
plt.savefig(png, dpi=100)
