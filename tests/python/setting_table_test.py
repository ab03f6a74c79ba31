"""Every setting of the table (model/setting_table.h) reaches the package: a keyword of
Simulation, run and sweep, its choices in CHOICES, its column typed as the table says, and the
stubs' types of it agree."""
import ast
import inspect
import pathlib
import re

import pytest

import vantiro
from vantiro import _vantiro

SETTINGS = _vantiro.SETTINGS
NAMES = [setting["name"] for setting in SETTINGS]
# A run takes its size as two keywords; a sweep's list takes sizes.
RUN_TAKES_AS = {"size": ("rows", "cols")}
STUB = ast.parse((pathlib.Path(vantiro.__file__).parent / "__init__.pyi").read_text())


def keywords(function):
    return [name for name, parameter in inspect.signature(function).parameters.items()
            if parameter.kind is inspect.Parameter.KEYWORD_ONLY]


@pytest.mark.parametrize("name", NAMES)
def test_every_setting_is_a_keyword_of_simulation_run_and_sweep(name):
    for function in (vantiro.Simulation, vantiro.run):
        assert set(RUN_TAKES_AS.get(name, (name,))) <= set(keywords(function)), (function, name)
    assert name in keywords(vantiro.sweep)


@pytest.mark.parametrize("name", [setting["name"] for setting in SETTINGS if setting["swept"]])
def test_sweeps_help_names_every_list(name):
    # The paragraph is written by hand, in words: a setting added to the table must be named there.
    lists = vantiro.sweep.__doc__.split("Lists:", 1)[1].split(". ", 1)[0]
    assert name in re.findall(r"[a-z]+", lists)


def test_the_keywords_come_in_the_tables_order():
    run_settings = [name for name in keywords(vantiro.Simulation) if name != "seed"]
    assert run_settings == [name for name in NAMES if name not in RUN_TAKES_AS]
    # The seed sits between the run's rules and the world, as vantiro-run had them.
    assert keywords(vantiro.Simulation).index("seed") == sum(not setting["world"] for setting in SETTINGS)
    assert keywords(vantiro.sweep)[:len(NAMES)] == NAMES
    swept = [setting["name"] for setting in SETTINGS if setting["swept"]]
    assert [name for name in keywords(vantiro.sweep) if name in swept] == swept


def given_as_python(name, label):
    """A choice's label as Simulation takes it: the str, or the int for a setting that takes no
    str."""
    try:
        return vantiro.Simulation(**{"rows": 61, "cols": 61, name: label}).settings[name]
    except TypeError:
        return vantiro.Simulation(**{"rows": 61, "cols": 61, name: int(label)}).settings[name]


@pytest.mark.parametrize("setting", [setting for setting in SETTINGS if setting["choices"]], ids=lambda s: s["name"])
def test_choices_list_the_tables_choices_and_nothing_else(setting):
    name = setting["name"]
    taken = [given_as_python(name, label) for label in setting["choices"]]
    assert sorted(map(repr, taken)) == sorted(map(repr, vantiro.CHOICES[name]))


def test_a_sweeps_table_holds_each_settings_column_as_its_file_writes_it(tmp_path):
    # The words among the values too: the whole grid's search and no decay.
    runs, _ = vantiro.sweep(size=21, radius=5, rounds=1, search=[3, "global"], decay=[0, "nb"], replicates=1, seed=1,
                            out=tmp_path, progress=False)
    with open(tmp_path / "runs.csv", encoding="utf-8") as file:
        header, *lines = [line.rstrip("\n").split(",") for line in file]
    columns = [setting for setting in SETTINGS if setting["name"] in header]
    assert len(columns) >= 10
    for setting in columns:
        cells = [line[header.index(setting["name"])] for line in lines]
        assert all(cell.isdigit() for cell in cells) == setting["whole"], (setting, cells)
        assert runs.dtype[setting["name"]].kind == ("i" if setting["whole"] else "U"), setting


def literal_values(alias):
    """The values of the Literal types in the stub's alias `alias`."""
    assignment = next(node for node in STUB.body if isinstance(node, ast.Assign) and node.targets[0].id == alias)
    values = []
    for node in ast.walk(assignment.value):
        if isinstance(node, ast.Subscript) and getattr(node.value, "id", None) == "Literal":
            items = node.slice.elts if isinstance(node.slice, ast.Tuple) else [node.slice]
            values += [ast.literal_eval(item) for item in items]
    return values


def choices_of(name):
    return next(setting["choices"] for setting in SETTINGS if setting["name"] == name)


@pytest.mark.parametrize("alias, name", [("Groups", "groups"), ("Shape", "shape")])
def test_the_stubs_literals_are_the_choices(alias, name):
    assert literal_values(alias) == list(vantiro.CHOICES[name])


def test_the_stubs_words_are_the_tables_labels():
    assert set(literal_values("Discrimination")) == set(choices_of("discrimination"))
    decay = literal_values("Decay")
    assert set(decay) == set(vantiro.CHOICES["decay"]) | set(choices_of("decay"))
    words = {value for value in vantiro.CHOICES["search"] if isinstance(value, str)}
    assert {value for value in literal_values("Search") if not value.isdigit()} == words
