"""Dissimilarity over the rounds of a few settings, three seeds each, drawn into a PNG.
PYTHONPATH=build/python /usr/bin/python3 docs/explore.py [PNG [ROUNDS]]"""
import sys

import matplotlib.pyplot as plt
import vantiro

png = sys.argv[1] if len(sys.argv) > 1 else "explore.png"
rounds = int(sys.argv[2]) if len(sys.argv) > 2 else 100
settings = {"2 groups": dict(), "4 groups": dict(groups=4), "4 groups, search 3": dict(groups=4, search=3),
            "4 groups, discrimination": dict(groups=4, discrimination=True)}
for colour, (name, chosen) in enumerate(settings.items()):
    for seed in (1, 2, 3):
        metrics = vantiro.run(rounds=rounds, seed=seed, **chosen).metrics
        plt.plot(metrics["round"], metrics["dissimilarity"], f"C{colour}", label=None if seed > 1 else name)
plt.xlabel("round")
plt.ylabel("dissimilarity (5 x 5 blocks)")
plt.legend()
plt.savefig(png, dpi=100)
