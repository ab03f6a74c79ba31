"""Runs that pickle: a pickle or a deep copy keeps the run as it stands, generator and all, and
plays on from there to the end of the run it was taken from, without playing its past again; a
copy is a branch point, and a state of another form is refused."""
import copy
import pickle
from concurrent.futures import ProcessPoolExecutor

import numpy as np
import pytest

import vantiro

START = np.array([[0, 1, 2, 0, 1], [1, 0, 0, 2, 1], [2, 1, 0, 0, 3]], np.uint8)

SETTINGS = [dict(seed=7), dict(groups=4, discrimination=True, search="global", decay="nb", rounds=12, seed=3),
            dict(rows=40, cols=70, shares=[60, 25, 15], radius=7, search=12, rounds=30, seed=21),
            dict(start=START, radius=1, search=1, seed=24)]

# Where the copy is taken: set up, within a round, between rounds, at the end.
STEPS = {"set up": lambda sim: None,
         "mid-round": lambda sim: [sim.play_turn() for _ in range(7 * len(sim.agents) // 5)],
         "between rounds": lambda sim: [sim.play_round() for _ in range(3) if not sim.finished],
         "ended": lambda sim: sim.run()}

COPIES = {"pickle": lambda sim: pickle.loads(pickle.dumps(sim)), "deepcopy": copy.deepcopy}


def state(sim):
    return (sim.round, sim.turn, sim.finished, sim.stop_reason, sim.log, sim.grid.tolist(), sim.agents.tolist(),
            sim.metrics.tobytes(), repr(sim))


@pytest.mark.parametrize("copied", COPIES.values(), ids=COPIES.keys())
@pytest.mark.parametrize("step", STEPS.values(), ids=STEPS.keys())
@pytest.mark.parametrize("settings", SETTINGS)
def test_a_copy_is_the_run_where_it_stands_and_plays_on_to_its_end(settings, step, copied):
    sim = vantiro.Simulation(**settings)
    step(sim)
    twin = copied(sim)
    assert state(twin) == state(sim)
    if not twin.finished:
        twin.run()
    assert state(twin) == state(vantiro.run(**settings))


def test_a_copy_is_a_branch_point_that_leaves_the_original_untouched():
    sim = vantiro.Simulation(groups=3, seed=4)
    sim.play_round()
    before = state(sim)
    branch = copy.deepcopy(sim)
    for _ in range(3000):
        branch.play_turn()
    assert state(sim) == before
    assert state(copy.deepcopy(branch)) == state(branch)
    sim.run()
    assert state(sim) == state(vantiro.run(groups=3, seed=4))


def states_of_another_form(state):
    yield {**state, "format": 2}, "of format 2; this vantiro takes up format 1 alone"
    yield {key: value for key, value in state.items() if key != "format"}, "of format None"
    run = state["run"]
    yield {**state, "run": {**run, "agents": run["agents"][:-1]}}, "damaged: agents is cut short"
    yield {**state, "run": {**run, "rows": 40}}, "damaged: rows is 40; the settings make 55"
    yield {**state, "run": {key: value for key, value in run.items() if key != "turn"}}, "damaged: it lacks"
    yield {**state, "settings": {**state["settings"], "groups": 5}}, "groups: 5 not in {2, 3, 4}"


def test_a_state_of_another_form_or_damaged_is_refused_with_a_message():
    sim = vantiro.Simulation(seed=1)
    sim.play_round()
    restore, (state_kept,) = sim.__reduce__()
    for changed, words in states_of_another_form(state_kept):
        with pytest.raises(ValueError, match=words):
            restore(changed)


def test_runs_made_in_a_process_pool_come_back_whole():
    with ProcessPoolExecutor(2) as pool:
        made = [pool.submit(vantiro.run, seed=seed, rounds=5) for seed in (1, 2)]
        stepped = pool.submit(vantiro.Simulation, seed=3).result()
    for seed, future in zip((1, 2), made):
        assert state(future.result()) == state(vantiro.run(seed=seed, rounds=5))
    stepped.run()
    assert state(stepped) == state(vantiro.run(seed=3))
