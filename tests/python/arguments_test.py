"""The settings are read as the command line reads them: its values and defaults, and for
anything else an error that names the keyword and the values it takes."""
import re

import numpy as np
import pytest

import vantiro

MAKERS = [vantiro.Simulation, vantiro.run]

BAD_VALUES = [
    # keyword, value, words the message must hold
    ("groups", 1, "groups: 1 not in {2, 3, 4}"),
    ("groups", 5, "groups: 5 not in {2, 3, 4}"),
    ("discrimination", "Exists", "discrimination: 'Exists' not in {'none', 'exists'}"),
    ("rounds", 0, "rounds: 0 is not a whole number from 1 to 2147483647"),
    ("rounds", 2**31, "rounds: 2147483648 is not a whole number from 1 to 2147483647"),
    ("rounds", -(10**30), "from 1 to 2147483647"),
    ("search", "31", "search: '31' is neither a number of rings from 1 to 30 nor global"),
    ("search", "Global", "search: 'Global' is neither a number of rings from 1 to 30 nor global"),
    ("search", "28", "search: 28 rings is outside 1 to 27"),
    ("search", 31, "search: 31 is not a whole number from 1 to 30, or 'global'"),
    ("search", 0, "search: 0 is not a whole number from 1 to 30, or 'global'"),
    ("search", 28, "search: 28 rings is outside 1 to 27"),
    ("decay", "5", "decay: '5' not in {'nb', '0', '1', '2', '3', '4'}"),
    ("decay", 5, "decay: 5 is not a whole number from 0 to 4, or 'nb'"),
    ("decay", -1, "decay: -1 is not a whole number from 0 to 4, or 'nb'"),
    ("shape", "R U", "shape: 'R U' not in {'d^2', 'd', 'd^1/2', 'd^1/4', 'RU'}"),
    ("shape", "d\0", "{'d^2', 'd', 'd^1/2', 'd^1/4', 'RU'}"),
    ("shape", "\udc80", "{'d^2', 'd', 'd^1/2', 'd^1/4', 'RU'}"),
    ("seed", -1, "seed: -1 is not a whole number from 0 to 4294967295, or None"),
    ("seed", 2**32, "seed: 4294967296 is not a whole number from 0 to 4294967295, or None"),
    # The world: each value alone, then with the others.
    ("rows", 2, "rows: 2 is not a whole number from 3 to 2048"),
    ("cols", 2049, "cols: 2049 is not a whole number from 3 to 2048"),
    ("rows", 30, "rows: 30 is outside 31 to 2048 (at least 2 x radius + 1"),
    ("agents", 3025, "agents: 3025 is outside 1 to 3024"),
    # The world's range, as the command line names it, not the reader's (1 to 4194303).
    ("agents", 0, "agents: 0 is outside 1 to 3024 (the grid's cells less one"),
    ("agents", 5_000_000, "agents: 5000000 is outside 1 to 3024"),
    ("density", 1.0, "density: '1.0' is not a decimal between 0 and 1"),
    ("density", 1e-05, "density: '1e-05' is not a decimal between 0 and 1"),
    ("density", 0.0001, "density: 0.0001 gives 0 agents on 3025 cells"),
    ("shares", [60, 30], "shares: '60/30' sums to 90, not 100"),
    ("shares", [100], "shares: '100' gives 1 share"),
    ("shares", (50, 0, 50), "shares: '0' in '50/0/50' is not a whole percentage"),
    ("radius", 31, "radius: 31 is not a whole number from 1 to 30"),
    ("start", np.zeros((3, 3), np.uint8), "start: the map holds no agent"),
    ("start", np.ones((3, 3), np.uint8), "start: the map holds no empty cell"),
    ("start", np.array([[0, 1, 1], [1, 1, 1], [1, 1, 1]], np.uint8), "start: the map holds only group 1"),
    ("start", np.array([[0, 1, 2], [1, 5, 1], [1, 1, 1]], np.uint8), "start: row 2, column 2: 5 is not a group"),
]

BAD_TYPES = [
    ("groups", "3", "groups: '3' is of type str; give an int in {2, 3, 4}"),
    ("groups", 3.0, "groups: 3.0 is of type float; give an int in {2, 3, 4}"),
    ("groups", True, "groups: True is of type bool"),
    ("discrimination", 1, "discrimination: 1 is of type int; give a bool or a str in {'none', 'exists'}"),
    ("discrimination", None, "discrimination: None is of type NoneType; give a bool or a str"),
    ("rounds", "100", "rounds: '100' is of type str; give an int from 1 to 2147483647"),
    ("rounds", None, "rounds: None is of type NoneType"),
    ("search", 9.0, "search: 9.0 is of type float; give an int from 1 to 30, or 'global'"),
    ("decay", 4.0, "decay: 4.0 is of type float; give an int from 0 to 4, or 'nb'"),
    # True is an int to Python, but no number of anything here.
    ("rounds", True, "rounds: True is of type bool; give an int from 1 to 2147483647"),
    ("search", True, "search: True is of type bool"),
    ("decay", False, "decay: False is of type bool"),
    ("seed", True, "seed: True is of type bool"),
    ("rows", True, "rows: True is of type bool"),
    ("cols", False, "cols: False is of type bool"),
    ("agents", True, "agents: True is of type bool"),
    ("radius", True, "radius: True is of type bool"),
    ("shares", [True, 99], "shares: True is of type bool"),
    ("groups", np.bool_(True), "groups: True is of type numpy.bool_"),
    ("shape", b"d", "shape: b'd' is of type bytes"),
    ("seed", "7", "seed: '7' is of type str; give an int from 0 to 4294967295, or None"),
    ("seed", 7.5, "seed: 7.5 is of type float"),
    ("rows", 55.0, "rows: 55.0 is of type float"),
    ("agents", "2500", "agents: '2500' is of type str"),
    ("density", 1, "density: 1 is of type int; give a float or str such as 0.8"),
    ("shares", "60/40", "shares: '60/40' is of type str; give a list or tuple of ints such as [60, 40]"),
    ("shares", [60.0, 40], "shares: 60.0 is of type float"),
    ("start", [[0, 1], [1, 2]], "start: [[0, 1], [1, 2]] is of type list; give a 2-D numpy array of dtype uint8"),
    ("start", np.zeros((3, 3), np.int64), "give a 2-D numpy array of dtype uint8"),
    ("start", np.zeros(9, np.uint8), "give a 2-D numpy array of dtype uint8"),
]


@pytest.mark.parametrize("make", MAKERS)
@pytest.mark.parametrize("keyword, value, words", BAD_VALUES)
def test_a_value_outside_the_choices_raises_value_error(make, keyword, value, words):
    with pytest.raises(ValueError, match=re.escape(words)):
        make(**{keyword: value})


@pytest.mark.parametrize("make", MAKERS)
@pytest.mark.parametrize("keyword, value, words", BAD_TYPES)
def test_a_value_of_the_wrong_type_raises_type_error(make, keyword, value, words):
    with pytest.raises(TypeError, match=re.escape(words)):
        make(**{keyword: value})


@pytest.mark.parametrize("call, words", [
    (lambda: vantiro.Simulation(group=3), "unexpected keyword argument 'group'; the keywords are groups, "
                                          "discrimination, rounds, search, decay, shape, seed, rows, cols, "
                                          "agents, density, shares, radius, start"),
    (lambda: vantiro.run(grups=3), "got an unexpected keyword argument 'grups'; the keywords are groups"),
    # Keywords only: a value by its place would be a setting nobody named.
    (lambda: vantiro.run(3), "run() takes 0 positional arguments but 1 was given"),
    (lambda: vantiro.Simulation(3, groups=3), "takes 1 positional argument but 2 were given"),
    (lambda: vantiro.Simulation(2, "none", 100, "9", "4", "d", None, 55, 55, None, None, None, 15, None, 1),
     "takes 1 positional argument but 16 were given"),
])
def test_a_call_with_unknown_or_repeated_arguments_raises_type_error(call, words):
    with pytest.raises(TypeError, match=re.escape(words)):
        call()


@pytest.mark.parametrize("group, error, words", [
    (0, ValueError, "group: 0: the run has 3 groups; name one from 1 to 3"),
    (4, ValueError, "the run has 3 groups; name one from 1 to 3"),
    ("1", TypeError, "group: '1' is of type str; give an int from 1 to 3"),
    (1.0, TypeError, "group: 1.0 is of type float"),
])
def test_impact_of_a_group_the_run_lacks_raises(group, error, words):
    sim = vantiro.Simulation(groups=3, seed=1)
    with pytest.raises(error, match=re.escape(words)):
        sim.impact(group)


def test_numpy_integers_are_the_same_settings_and_repr_shows_the_settings_that_repeat_the_run():
    expected = vantiro.run(groups=3, discrimination="exists", rounds=4, search="6", decay="nb", shape="RU", seed=5)
    from_numpy = vantiro.Simulation(groups=np.int64(3), discrimination=np.bool_(True), rounds=np.int32(4),
                                    search=np.int16(6), decay="nb", shape="RU", seed=np.uint32(5))
    from_numpy.run()
    assert from_numpy.log == expected.log
    assert repr(from_numpy) == ("<vantiro.Simulation(groups=3, discrimination=True, rounds=4, search=6, "
                                "decay='nb', shape='RU', seed=5): ended after round 4 (round limit)>")


SMALL_MAP = np.array([[1, 0, 2], [1, 1, 0], [0, 2, 1]], np.uint8)


@pytest.mark.parametrize("settings, words", [
    (dict(agents=10, density=0.5), "density: agents and density both give the agents; give one of them"),
    (dict(shares=[60, 40], groups=3), "shares: 60/40 gives 2 groups and groups 3"),
    (dict(start=SMALL_MAP, rows=3), "rows: the start map fixes the size, the agents and the shares"),
    (dict(start=SMALL_MAP, groups=3), "start: the map's highest group is 2, not groups 3"),
    (dict(start=np.array([[1, 0, 4], [1, 1, 0], [0, 2, 1]], np.uint8), groups=3),
     "start: row 1, column 3 holds group 4, above groups 3"),
    (dict(start=SMALL_MAP), "start: the map's 3 rows are outside 31 to 2048"),
    (dict(rows=40, search="20"), "search: 20 rings is outside 1 to 19"),
    (dict(rows=40, search=20), "search: 20 rings is outside 1 to 19"),
    (dict(rows=41, cols=41, agents=0), "agents: 0 is outside 1 to 1680 (the grid's cells less one"),
    (dict(rows=41, cols=41, agents=1681), "agents: 1681 is outside 1 to 1680"),
])
def test_world_settings_that_do_not_fit_together_raise_value_error(settings, words):
    with pytest.raises(ValueError, match=re.escape(words)):
        vantiro.Simulation(**settings)
