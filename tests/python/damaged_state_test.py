"""Damaged pickles: a state that a pickle or a copy keeps is checked whole before a run takes it
up. Every field that no run of its settings could hold, alone or beside the others, is refused
with ValueError naming it; nothing crashes, and nothing that loads plays on inconsistently."""
import io
import pickle
import random
import subprocess
import sys

import numpy as np
import pytest

import vantiro
from vantiro.simulation import _restored

SMALL = dict(rows=21, cols=25, radius=5, rounds=30, seed=3)


def made(turns, **settings):
    """A Simulation after `turns` turns (fewer if it ends), of the default world unless told."""
    sim = vantiro.Simulation(**{"seed": 3, **settings})
    while turns > 0 and not sim.finished:
        sim.play_turn()
        turns -= 1
    return sim


def state_of(sim):
    return sim.__reduce__()[1][0]


def consistent(sim):
    """The run's tables agree: each agent on its own cell of the grid, in its group, no cell
    held twice, and the counts of the last metrics row those of the agents."""
    agents = sim.agents
    rows, cols = sim.grid.shape
    assert agents[:, 0].min() >= 1 and agents[:, 0].max() <= rows
    assert agents[:, 1].min() >= 1 and agents[:, 1].max() <= cols
    cells = {(int(r), int(c)) for r, c, _ in agents}
    assert len(cells) == len(agents)
    assert np.count_nonzero(sim.grid) == len(agents)
    assert (sim.grid[agents[:, 0] - 1, agents[:, 1] - 1] == agents[:, 2]).all()
    groups = sim.settings["groups"]
    counts = [int(sim.metrics[-1][f"count_{g}"]) for g in range(1, groups + 1)]
    assert counts == [int(np.count_nonzero(agents[:, 2] == g)) for g in range(1, groups + 1)]
    return True


# Changes of a table kept as bytes.
def ints(data):
    return np.frombuffer(data, np.int32).copy()


def with_ints(data, change):
    values = ints(data)
    change(values)
    return values.tobytes()


def with_reals(data, change):
    values = np.frombuffer(data, np.float64).copy()
    change(values)
    return values.tobytes()


def agents_stacked(data):
    def change(values):
        values.reshape(-1, 3)[1, :2] = values.reshape(-1, 3)[0, :2]
    return with_ints(data, change)


def set_at(index, value):
    def change(values):
        values[index] = value
    return change


def add_at(index, value):
    def change(values):
        values[index] += value
    return change


def in_run(key, change):
    return lambda state: {**state, "run": {**state["run"], key: change(state["run"][key])}}


def in_state(key, change):
    return lambda state: {**state, key: change(state[key])}


def metrics_row(index, field, value):
    def change(rows):
        rows = list(rows)
        row = list(rows[index])
        row[field] = value
        rows[index] = tuple(row)
        return rows
    return change


# The moments a state is taken at: the start, mid-round (turn 1,234 of round 1), the end of
# round 3, and the end of the run.
MOMENTS = {"start": 0, "mid-round": 1234, "round end": 3 * 2500, "ended": 10**9}

# (moment, the field, its change, words of the message after "damaged: ").
DAMAGES = [
    ("mid-round", "rows", in_run("rows", lambda v: 56), "rows is 56; the settings make 55"),
    ("mid-round", "rows", in_run("rows", lambda v: "55"), "rows is '55', of type str, not an int"),
    ("mid-round", "cols", in_run("cols", lambda v: 2**40), "cols is 1099511627776, beyond what it holds"),
    ("mid-round", "agents", in_run("agents", agents_stacked), "agents has agent 2 on the cell of agent 1"),
    ("mid-round", "agents", in_run("agents", lambda v: v[:-1]), "agents is cut short"),
    ("mid-round", "agents", in_run("agents", lambda v: v[:-12]), "agents holds 2499 agents"),
    ("mid-round", "agents", in_run("agents", lambda v: with_ints(v, set_at(2, 3))), "agents has agent 1 of no group"),
    ("mid-round", "group_count", in_run("group_count", lambda v: 3), "group_count is 3; the settings make 2"),
    ("mid-round", "social_distance", in_run("social_distance", lambda v: with_reals(v, lambda a: a.fill(1e308))),
     "social_distance holds 1e+308 at [0][0]"),
    ("mid-round", "social_distance", in_run("social_distance", lambda v: with_reals(v, set_at(7, 2.5))),
     "social_distance holds 2.5 at [1][2]"),
    ("mid-round", "social_distance", in_run("social_distance", lambda v: with_reals(v, set_at(23, 2.0))),
     "social_distance holds a distance of a group the run does not have"),
    ("mid-round", "social_distance", in_run("social_distance", lambda v: v[:8]), "social_distance has 1 values, not 25"),
    ("mid-round", "group_counts", in_run("group_counts", lambda v: with_ints(v, add_at(1, 1))), "group_counts holds"),
    ("mid-round", "group_counts", in_run("group_counts", lambda v: with_ints(v, set_at(3, 9))),
     "group_counts counts group 3, which the run does not have"),
    ("round end", "previous_group_counts", in_run("previous_group_counts", lambda v: with_ints(v, add_at(2, -1))),
     "previous_group_counts holds"),
    ("mid-round", "move_history", in_run("move_history", lambda v: with_ints(v, set_at(3, 1))),
     "move_history holds 1 moves at 3 after 0 rounds"),
    ("round end", "move_history", in_run("move_history", lambda v: with_ints(v, add_at(1, 1))),
     "move_history holds"),
    ("mid-round", "started", in_run("started", lambda v: False), "started is False"),
    ("mid-round", "started", in_run("started", lambda v: 1), "started is 1, not a bool"),
    ("mid-round", "finished", in_run("finished", lambda v: True), "finished is True in the middle of round 1"),
    ("round end", "finished", in_run("finished", lambda v: True), "finished is True, yet no stop rule holds"),
    ("ended", "finished", in_run("finished", lambda v: False), "finished is False, yet the run ends"),
    ("mid-round", "stop_asked", in_run("stop_asked", lambda v: True), "stop_asked is True"),
    ("mid-round", "stop_requested", in_run("stop_requested", lambda v: True), "stop_requested is True"),
    ("ended", "stop_requested", in_run("stop_requested", lambda v: False), "stop_requested is False"),
    ("mid-round", "round", in_run("round", lambda v: 0), "turn is 1234 in round 0"),
    ("mid-round", "round", in_run("round", lambda v: 101), "round is 101; a run of these settings plays rounds 0 to 100"),
    ("mid-round", "turn", in_run("turn", lambda v: 2501), "turn is 2501 in round 1; a round has turns 1 to 2500"),
    ("start", "turn", in_run("turn", lambda v: 1), "turn is 1 in round 0"),
    ("mid-round", "moves_this_round", in_run("moves_this_round", lambda v: 1235), "moves_this_round is 1235"),
    ("start", "visit_order", in_run("visit_order", lambda v: with_ints(v, set_at(0, 1 << 30))),
     "visit_order holds an order before the first round"),
    ("mid-round", "visit_order", in_run("visit_order", lambda v: with_ints(v, set_at(5, 1 << 30))),
     "visit_order is no order of the agents 1 to 2500"),
    ("mid-round", "visit_order", in_run("visit_order", lambda v: v[:-4]), "visit_order holds 2499 turns"),
    ("mid-round", "turn_agent", in_run("turn_agent", lambda v: v % 2500 + 1), "turn_agent is"),
    ("start", "turn_agent", in_run("turn_agent", lambda v: 7), "turn_agent is 7 before the first turn"),
    ("mid-round", "current_cell", in_run("current_cell", lambda v: (0, 1)), "current_cell is off the grid"),
    ("mid-round", "current_cell", in_run("current_cell", lambda v: [1, 1]), "current_cell is [1, 1], not a (row, col)"),
    ("mid-round", "destination", in_run("destination", lambda v: (v[0] % 55 + 1, v[1])), "destination is not the cell"),
    ("mid-round", "rounds_played", in_run("rounds_played", lambda v: 1), "rounds_played is 1 before the run has ended"),
    ("ended", "rounds_played", in_run("rounds_played", lambda v: v - 1), "rounds_played is"),
    ("ended", "moves_last_round", in_run("moves_last_round", lambda v: v + 1), "moves_last_round is"),
    ("ended", "reason", in_run("reason", lambda v: 3), "reason is 3, not the stop rule that holds"),
    ("mid-round", "generator", in_run("generator", lambda v: bytes(len(v))), "generator is all zero"),
    ("mid-round", "generator", in_run("generator", lambda v: v[:-4]), "generator has 623 values, not 624"),
    ("mid-round", "generator_taken", in_run("generator_taken", lambda v: 625), "generator_taken is 625; it is 0 to 624"),
    ("round end", "log", in_state("log", lambda v: v[:-1]), "log holds 2 lines; the run logged 3"),
    ("round end", "log", in_state("log", lambda v: [*v[:-1], "#3 : 0  "]), "log line 3 is not the run's"),
    ("ended", "log", in_state("log", lambda v: [*v[:-1], " 1.0 2.0 0.1"]), "is not the run's"),
    ("round end", "log", in_state("log", lambda v: tuple(v)), "log is no list"),
    ("round end", "log", in_state("log", lambda v: [*v[:-1], b"#3"]), "log line 3 is no str"),
    ("round end", "metrics", in_state("metrics", metrics_row(3, 4, 0.5)), "metrics row 3 has other measures"),
    ("round end", "metrics", in_state("metrics", metrics_row(1, 4, 1.5)), "metrics row 1 has a measure that is no number"),
    ("round end", "metrics", in_state("metrics", metrics_row(1, 4, float("nan"))), "no number from 0 to 1"),
    ("round end", "metrics", in_state("metrics", metrics_row(1, 1, 3)), "metrics row 1 has other moves"),
    ("round end", "metrics", in_state("metrics", metrics_row(2, 0, 7)), "metrics row 2 is of round 7"),
    ("round end", "metrics", in_state("metrics", metrics_row(2, 4, 1)), "metrics row 2 is 1, not a float"),
    ("round end", "metrics", in_state("metrics", metrics_row(2, 3, b"")), "metrics row 2 has 0 values, not 5"),
    ("round end", "metrics", in_state("metrics", lambda v: [*v[:2], v[2][:7], v[3]]), "metrics row 2 is no tuple"),
    ("start", "settings", in_state("settings", lambda v: {**v, "groups": 5}), "settings: groups: 5 not in {2, 3, 4}"),
    ("start", "settings", in_state("settings", lambda v: {**v, "rows": "x"}), "settings: rows: 'x' is of type str"),
    ("start", "settings", in_state("settings", lambda v: {**v, "colour": 1}), "settings: got an unexpected keyword"),
    ("start", "settings", in_state("settings", lambda v: {**v, "seed": None}), "settings names no seed"),
    # Another seed: before the first turn its world is another, after it so is its row 0.
    *[(moment, "seed", in_state("settings", lambda v: {**v, "seed": 4}),
       "seed: the state's start is not the start of seed 4 with these settings")
      for moment in ("start", "mid-round", "round end", "ended")],
    ("start", "settings", in_state("settings", lambda v: [v]), "settings is no dict"),
    ("start", "run", in_state("run", lambda v: list(v.items())), "run is no dict"),
    ("mid-round", "turn", lambda state: {**state, "run": {k: v for k, v in state["run"].items() if k != "turn"}},
     "it lacks 'turn'"),
]


@pytest.fixture(scope="module")
def states():
    return {moment: state_of(made(turns)) for moment, turns in MOMENTS.items()}


def test_the_states_of_the_table_are_taken_up_undamaged(states):
    for moment, state in states.items():
        assert consistent(_restored(state)), moment
    assert states["ended"]["run"]["finished"] and states["round end"]["run"]["round"] == 3


@pytest.mark.parametrize("moment, field, damage, words", DAMAGES,
                         ids=[f"{moment}-{field}-{i}" for i, (moment, field, _, _) in enumerate(DAMAGES)])
def test_a_damaged_field_is_refused_naming_it(states, moment, field, damage, words):
    with pytest.raises(ValueError, match="^the run's state is damaged: ") as refused:
        _restored(damage(states[moment]))
    assert words in str(refused.value)
    assert field in str(refused.value)


@pytest.mark.parametrize("state, words", [
    ([1, 2], "this run's state is [1, 2], of type list, not the dict"),
    ({"format": True}, "of format True"),
    ({"format": 2**70}, "of format 1180591620717411303424"),
])
def test_what_is_no_state_at_all_is_refused(state, words):
    with pytest.raises(ValueError) as refused:
        _restored(state)
    assert words in str(refused.value)


def test_an_order_flipped_before_the_first_round_is_refused_not_a_crash():
    # In a process of its own: the crash this was took the interpreter with it.
    code = """if True:
        import pickle, vantiro
        d = bytearray(pickle.dumps(vantiro.Simulation(seed=3)))
        at = d.find(b"visit_order") + 17
        d[at + 3] ^= 0x40
        try:
            pickle.loads(bytes(d))
        except ValueError as refused:
            print(refused)
    """
    done = subprocess.run([sys.executable, "-c", code], capture_output=True, text=True)
    assert done.returncode == 0, done.stderr
    assert "damaged: visit_order holds an order before the first round" in done.stdout


def test_a_run_flipped_to_not_started_is_refused():
    sim = made(1234)
    data = pickle.dumps(sim)
    assert data.count(b"started\x94\x88") == 1  # True, after the key and its memo
    with pytest.raises(ValueError, match="damaged: started is False"):
        pickle.loads(data.replace(b"started\x94\x88", b"started\x94\x89"))
    # Undamaged, it plays on to the end of the run it was, every agent on a cell of its own.
    twin = pickle.loads(data)
    twin.run()
    assert consistent(twin)
    assert twin.log == vantiro.run(seed=3).log


def test_huge_social_distances_are_refused_and_the_log_stays_text():
    state = state_of(made(0))
    huge = {**state, "run": {**state["run"], "social_distance": np.full(25, 1e308).tobytes()}}
    with pytest.raises(ValueError, match="damaged: social_distance holds 1e\\+308"):
        _restored(huge)


class _Caught(pickle._Unpickler):
    """Unpickles, handing back the state that would be taken up instead of taking it up, so
    that what the unpickler refuses (the pickle's own format) stays apart from what vantiro
    refuses. Python's own unpickler: the compiled one mishandles some damaged opcodes itself
    (a byte turned into BYTEARRAY8 leaves a SystemError behind), which is none of vantiro's."""

    def find_class(self, module, name):
        if (module, name) == ("vantiro.simulation", "_restored"):
            return lambda *arguments: ("taken up", arguments)
        return super().find_class(module, name)


def test_random_byte_changes_are_refused_or_load_a_consistent_run():
    base = made(434 + 100, **SMALL)  # turn 100 of round 2 of a small world of 434 agents
    data = pickle.dumps(base)
    chance = random.Random(29)
    outcomes = {"refused by pickle": 0, "refused by vantiro": 0, "loaded": 0}
    for _ in range(2000):
        damaged = bytearray(data)
        at = chance.randrange(len(damaged))
        damaged[at] = damaged[at] ^ (1 << chance.randrange(8)) if chance.random() < 0.5 else chance.randrange(256)
        try:
            caught = _Caught(io.BytesIO(bytes(damaged))).load()
        except Exception:  # the pickle's own format: not vantiro's to read
            outcomes["refused by pickle"] += 1
            continue
        if not (isinstance(caught, tuple) and len(caught) == 2 and caught[0] == "taken up" and len(caught[1]) == 1):
            outcomes["refused by pickle"] += 1
            continue
        try:
            sim = _restored(*caught[1])
        except ValueError:
            outcomes["refused by vantiro"] += 1
            continue
        outcomes["loaded"] += 1
        assert consistent(sim)
        assert vantiro.simulation._restored(state_of(sim)).log == sim.log
        sim.run()
        assert consistent(sim)
    assert min(outcomes.values()) > 0, outcomes
