"""Settings are data: each setting takes its values as ints, bools or the command line's
strings, sim.settings holds every setting in one form, and Simulation(**sim.settings) repeats
the run exactly."""
import inspect

import numpy as np
import pytest

import vantiro

DEFAULTS = {"groups": 2, "discrimination": False, "rounds": 100, "search": 9, "decay": 4, "shape": "d", "seed": 5,
            "rows": 55, "cols": 55, "agents": 2500, "density": None, "shares": (90, 10), "radius": 15, "start": None}

START = np.array([[0, 1, 2, 0, 1], [1, 0, 0, 2, 1], [2, 1, 0, 0, 3]], np.uint8)

ACCEPTED = [
    # keyword, a value as given, the same value in sim.settings
    ("groups", 3, 3),
    ("groups", np.int8(4), 4),
    ("groups", None, 2),
    ("discrimination", True, True),
    ("discrimination", "exists", True),
    ("discrimination", np.bool_(True), True),
    ("discrimination", "none", False),
    ("rounds", np.int64(7), 7),
    ("search", 6, 6),
    ("search", "6", 6),
    ("search", "global", "global"),
    ("search", 27, 27),
    ("decay", 0, 0),
    ("decay", "0", 0),
    ("decay", "nb", "nb"),
    ("shape", "RU", "RU"),
    ("seed", 4294967295, 4294967295),
    ("rows", 40, 40),
    ("cols", 70, 70),
    ("agents", 1000, 1000),
    ("radius", 7, 7),
    ("shares", [60, 40], (60, 40)),
]


@pytest.mark.parametrize("keyword, given, canonical", ACCEPTED)
def test_every_form_of_a_value_is_the_setting_of_its_one_form(keyword, given, canonical):
    sim = vantiro.Simulation(**{"seed": 1, "rounds": 2, keyword: given})
    assert sim.settings[keyword] == canonical and type(sim.settings[keyword]) is type(canonical)
    again = vantiro.Simulation(**{"seed": 1, "rounds": 2, keyword: canonical})
    assert again.settings == sim.settings
    sim.run()
    again.run()
    assert sim.log == again.log


def test_the_settings_of_a_default_run_and_the_signature_that_gives_them():
    sim = vantiro.Simulation(seed=5)
    assert sim.settings == DEFAULTS
    assert [type(value) for value in sim.settings.values()] == [type(value) for value in DEFAULTS.values()]
    for make, others in ((vantiro.Simulation, []), (vantiro.run, ["progress"])):
        parameters = inspect.signature(make).parameters
        assert list(parameters) == [*DEFAULTS, *others]
        assert all(parameter.kind is inspect.Parameter.KEYWORD_ONLY for parameter in parameters.values())
    # The defaults that the signature shows, given, are the settings left out.
    shown = {name: parameter.default for name, parameter in inspect.signature(vantiro.Simulation).parameters.items()}
    assert vantiro.Simulation(**{**shown, "seed": 5}).settings == DEFAULTS


def test_shares_and_a_density_read_back_as_groups_and_agents():
    settings = vantiro.Simulation(shares=(50, 30, 20), density="0.5", rows=40, cols=40, seed=1).settings
    assert (settings["groups"], settings["shares"], settings["agents"], settings["density"]) == (3, (50, 30, 20), 800,
                                                                                                 None)


def test_a_start_map_fixes_the_world_which_the_settings_then_leave_to_it():
    settings = vantiro.Simulation(start=START, radius=1, search=1, seed=2).settings
    assert settings["groups"] == 3
    assert [settings[name] for name in ("rows", "cols", "agents", "shares", "density")] == [None] * 5
    assert settings["start"].dtype == np.uint8 and np.array_equal(settings["start"], START)


REPEATED = [
    dict(),
    dict(groups=4, discrimination=True, search="global", decay="nb", shape="d^1/4", rounds=20),
    dict(rows=40, cols=70, radius=7, search=12, shares=[60, 25, 15], rounds=30),
    dict(rows=61, cols=61, density=0.85, decay=2, rounds=8),
    dict(start=START, radius=1, search=1),
]


@pytest.mark.parametrize("settings", REPEATED)
def test_the_settings_repeat_the_run_exactly(settings):
    sim = vantiro.Simulation(**settings)  # a seed from the clock, which the settings hold too
    again = vantiro.Simulation(**sim.settings)
    assert_same_settings(again.settings, sim.settings)
    sim.run()
    again.run()
    assert (again.log, again.grid.tolist(), again.metrics.tobytes()) == (sim.log, sim.grid.tolist(),
                                                                         sim.metrics.tobytes())


def assert_same_settings(got, expected):
    assert list(got) == list(expected)
    for name, value in expected.items():
        if isinstance(value, np.ndarray):
            assert np.array_equal(got[name], value), name
        else:
            assert got[name] == value, name


def test_choices_list_each_settings_values_and_each_is_taken_as_itself():
    choices = vantiro.CHOICES
    assert list(choices) == ["groups", "discrimination", "rounds", "search", "decay", "shape", "seed", "rows", "cols",
                             "agents", "radius"]
    assert all(DEFAULTS[name] in values for name, values in choices.items())
    assert (choices["search"][0], choices["search"][-2:], choices["decay"]) == (1, (30, "global"),
                                                                                (0, 1, 2, 3, 4, "nb"))
    assert (choices["rounds"], choices["seed"], choices["rows"]) == (range(1, 2**31), range(2**32), range(3, 2049))
    for name in ("groups", "discrimination", "search", "decay", "shape"):
        for value in choices[name]:
            # 61 x 61 cells, so that the widest search fits.
            assert vantiro.Simulation(**{"rows": 61, "cols": 61, name: value}).settings[name] == value
