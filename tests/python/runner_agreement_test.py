"""A run in Python is vantiro-run's run: the same log, grid, metrics and impact field, for
every setting and seeds at both ends of their range."""
import io

import numpy as np
import pytest

import vantiro

CASES = [
    # settings, seed, the group whose impact field is compared
    (dict(), 7, 1),
    (dict(groups=3, discrimination="exists", rounds=50, search="6"), 7, 3),
    (dict(groups=4, search="3", decay="nb", shape="RU"), 0, 2),
    (dict(groups=4, discrimination="exists", decay="1", shape="d^1/4"), 4294967295, 4),
    (dict(groups=3, decay="0", shape="d^2", rounds=1), 12345, 1),
    (dict(groups=2, search="global", decay="2", shape="d^1/2", rounds=3), 99, 2),
    (dict(groups=2, decay="3", rounds=2147483647), 42, 1),
    # Worlds other than the default one.
    (dict(rows=40, cols=70, radius=7, search="12", shares=[60, 25, 15], rounds=30), 21, 3),
    (dict(rows=120, cols=120, density=0.85, decay="2", shares=(50, 50), rounds=8), 22, 2),
    (dict(rows=31, cols=31, agents=700, search="global", groups=4, discrimination="exists", rounds=20), 23, 4),
    (dict(start=np.array([[0, 1, 2, 0, 1], [1, 0, 0, 2, 1], [2, 1, 0, 0, 0]], np.uint8), radius=1, search="1"), 24, 2),
]


@pytest.mark.parametrize("settings, seed, group", CASES)
def test_a_run_gives_the_runners_log_grid_metrics_and_impact(runner, settings, seed, group):
    stdout, grid, metrics_csv, impact = runner.run(seed, impact_group=group, **settings)
    sim = vantiro.run(seed=seed, **settings)

    assert "".join(line + "\n" for line in sim.log) == stdout
    assert sim.grid.dtype == np.uint8 and sim.grid.shape == grid.shape
    assert np.array_equal(sim.grid, grid)
    assert sim.impact(group).dtype == np.float64
    assert sim.impact(group).view(np.uint64).tolist() == impact.view(np.uint64).tolist()
    assert_metrics_are_the_csv(sim.metrics, metrics_csv, sim.settings["groups"])


def assert_metrics_are_the_csv(metrics, csv_text, groups):
    header, *rows = io.StringIO(csv_text).read().splitlines()
    columns = header.split(",")
    fields = [row.split(",") for row in rows]
    # The columns of groups the run does not have, which the CSV leaves empty, are left out.
    present = [name for name in columns if not name[-1].isdigit() or int(name[-1]) <= groups]
    assert list(metrics.dtype.names) == present
    assert len(metrics) == len(rows)
    for name in present:
        whole = name in ("round", "moves") or name.startswith("count_")
        assert metrics.dtype[name] == (np.int64 if whole else np.float64), name
    for got, row in zip(metrics, fields):
        for name, field in zip(columns, row):
            if name in present:
                # Bit for bit: %.17g reads back as the same double.
                assert got[name] == (int(field) if metrics.dtype[name] == np.int64 else float(field)), name
            else:
                assert field == "", name


@pytest.mark.parametrize("groups", [2, 3, 4])
def test_measures_are_the_last_metrics_row_for_the_runs_groups(groups):
    sim = vantiro.run(groups=groups, seed=3)
    last = sim.metrics[-1]
    measures = sim.measures()
    names = ["similar", "dissimilarity", "information"] + [f"isolation_{g}" for g in range(1, groups + 1)]
    assert list(measures) == names
    assert all(measures[name] == last[name] for name in names)


def test_agents_stand_where_the_grid_shows_their_group():
    sim = vantiro.run(groups=4, seed=11)
    agents = sim.agents
    assert agents.dtype == np.int32 and agents.shape == (2500, 3)
    rows, cols, groups = agents[:, 0] - 1, agents[:, 1] - 1, agents[:, 2]
    assert len(set(zip(rows.tolist(), cols.tolist()))) == 2500
    assert np.array_equal(sim.grid[rows, cols], groups)
    assert np.count_nonzero(sim.grid) == 2500
