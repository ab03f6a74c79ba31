"""Positions that index the arrays: sim.positions counts rows and columns from 0, as numpy
does, and sim.group_of gives each agent's group, while agents and the turns of play_turn count
from 1, as vantiro-run does. Both tell the same agents on the same cells."""
import numpy as np
import pytest

import vantiro

START = np.array([[0, 1, 2, 0, 1], [1, 0, 0, 2, 1], [2, 1, 0, 0, 3]], np.uint8)


# Grids that are not square, so that a row taken for a column shows.
@pytest.mark.parametrize("settings", [dict(groups=4, seed=11), dict(rows=40, cols=70, shares=[60, 40], seed=3),
                                      dict(start=START, radius=1, search=1, seed=2)])
def test_positions_index_the_grid_and_are_the_agents_counted_from_0(settings):
    sim = vantiro.Simulation(**settings)
    for _ in range(3):  # the start, then after each of two rounds
        positions, group_of, grid = sim.positions, sim.group_of, sim.grid
        agents = len(sim.agents)
        assert positions.dtype == np.int32 and positions.shape == (agents, 2)
        assert group_of.dtype == np.uint8 and group_of.shape == (agents,)
        assert (positions >= 0).all() and (positions < grid.shape).all()
        assert np.array_equal(grid[tuple(positions.T)], group_of)
        assert np.count_nonzero(grid) == agents
        assert np.array_equal(positions + 1, sim.agents[:, :2]) and np.array_equal(group_of, sim.agents[:, 2])
        if not sim.finished:
            sim.play_round()


def test_a_turn_counts_from_1_where_positions_count_from_0():
    sim = vantiro.Simulation(rows=40, cols=70, seed=5)
    for _ in range(200):
        agent, _, end = sim.play_turn()
        assert tuple(sim.positions[agent - 1] + 1) == end
