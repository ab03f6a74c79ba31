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
    ("search", "5", "search: '5' not in {'3', '6', '9', 'global'}"),
    ("search", "Global", "{'3', '6', '9', 'global'}"),
    ("decay", "5", "decay: '5' not in {'nb', '0', '1', '2', '3', '4'}"),
    ("shape", "R U", "shape: 'R U' not in {'d^2', 'd', 'd^1/2', 'd^1/4', 'RU'}"),
    ("shape", "d\0", "{'d^2', 'd', 'd^1/2', 'd^1/4', 'RU'}"),
    ("shape", "\udc80", "{'d^2', 'd', 'd^1/2', 'd^1/4', 'RU'}"),
    ("seed", -1, "seed: -1 is not a whole number from 0 to 4294967295, or None"),
    ("seed", 2**32, "seed: 4294967296 is not a whole number from 0 to 4294967295, or None"),
]

BAD_TYPES = [
    ("groups", "3", "groups: '3' is of type str; give an int in {2, 3, 4}"),
    ("groups", 3.0, "groups: 3.0 is of type float; give an int in {2, 3, 4}"),
    ("groups", True, "groups: True is of type bool"),
    ("discrimination", False, "discrimination: False is of type bool; give a str in {'none', 'exists'}"),
    ("rounds", "100", "rounds: '100' is of type str; give an int from 1 to 2147483647"),
    ("rounds", None, "rounds: None is of type NoneType"),
    ("search", 9, "search: 9 is of type int; give a str in {'3', '6', '9', 'global'}"),
    ("decay", 4, "decay: 4 is of type int; give a str in {'nb', '0', '1', '2', '3', '4'}"),
    ("shape", b"d", "shape: b'd' is of type bytes"),
    ("seed", "7", "seed: '7' is of type str; give an int from 0 to 4294967295, or None"),
    ("seed", 7.5, "seed: 7.5 is of type float"),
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
                                          "discrimination, rounds, search, decay, shape, seed"),
    (lambda: vantiro.run(3), "run() takes keyword arguments only"),
    (lambda: vantiro.Simulation(3, groups=3), "multiple values for argument 'groups'"),
    (lambda: vantiro.Simulation(2, "none", 100, "9", "4", "d", None, 1), "at most 7 positional arguments (8 given)"),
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


def test_positional_settings_and_numpy_integers_are_the_same_settings():
    expected = vantiro.run(groups=3, discrimination="exists", rounds=4, search="6", decay="nb", shape="RU", seed=5)
    positional = vantiro.Simulation(np.int64(3), "exists", np.int32(4), "6", "nb", "RU", np.uint32(5))
    positional.run()
    assert positional.log == expected.log
    assert repr(positional) == ("<vantiro.Simulation(groups=3, discrimination='exists', rounds=4, search='6', "
                                "decay='nb', shape='RU', seed=5): ended after round 4 (round limit)>")
