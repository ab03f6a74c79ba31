"""What the Python module's tests share: vantiro-run, which the module must match, and the
readers of its files. CTest names the runner in VANTIRO_RUN and puts build/python on
PYTHONPATH."""
import os
import subprocess

import numpy as np
import pytest


class Runner:
    """vantiro-run with a run's settings as the module's keywords, and its outputs read back."""

    def __init__(self, program, folder):
        self.program = program
        self.folder = folder

    def run(self, seed, impact_group=1, **settings):
        """stdout, the --grid-out grid, the --metrics CSV text and the --impact-out field."""
        grid, metrics, impact = (self.folder / name for name in ("grid.txt", "metrics.csv", "impact.txt"))
        options = [f"--{name}={self.option_text(name, value)}" for name, value in settings.items()]
        done = subprocess.run(
            [self.program, f"--seed={seed}", *options, f"--grid-out={grid}", f"--metrics={metrics}",
             f"--impact-out={impact}", f"--impact-group={impact_group}"],
            check=True, capture_output=True, text=True)
        return done.stdout, read_grid(grid), metrics.read_text(), read_impact(impact)

    def option_text(self, name, value):
        """A keyword's value as the command line takes it: shares with slashes, a start map in a file."""
        if isinstance(value, np.ndarray):
            path = self.folder / f"{name}.txt"
            path.write_text("".join("".join(str(group) for group in row) + "\n" for row in value))
            return path
        if isinstance(value, (list, tuple)):
            return "/".join(str(item) for item in value)
        return value


def read_grid(path):
    return np.array([[int(digit) for digit in line] for line in path.read_text().splitlines()], dtype=np.uint8)


def read_impact(path):
    # %.17g reads back as the very double that was written.
    return np.array([[float(value) for value in line.split(" ")] for line in path.read_text().splitlines()])


@pytest.fixture
def runner(tmp_path):
    program = os.environ.get("VANTIRO_RUN")
    if not program:
        pytest.fail("VANTIRO_RUN must name vantiro-run (CTest sets it)")
    return Runner(program, tmp_path)

