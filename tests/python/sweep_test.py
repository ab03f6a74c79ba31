"""vantiro.sweep is vantiro-sweep: the same tables as its files, the same folder byte for byte,
and each resumes what the other left. CTest names the program in VANTIRO_SWEEP."""
import io
import os
import signal
import subprocess
import sys
import time

import numpy as np
import pytest

import vantiro

# The same small sweep as keywords and as vantiro-sweep's options.
SWEEPS = [
    (dict(groups=[2, 3], search=[3, "global"], rounds=4, size=31, replicates=2, seed=1),
     ["--groups=2,3", "--search=3,global", "--rounds=4", "--size=31", "--replicates=2", "--seed=1"]),
    (dict(discrimination=[False, "exists"], decay=[0, "nb"], shape=["d", "RU"], rounds=3, size=(31, 40), agents=900,
          groups=4, replicates=1, seed=4294967295),
     ["--discrimination=none,exists", "--decay=0,nb", "--shape=d,RU", "--rounds=3", "--size=31x40", "--agents=900",
      "--groups=4", "--replicates=1", "--seed=4294967295"]),
    (dict(size=[21, "25x31"], density=[0.6, "0.8"], shares=[(90, 10), "80/20"], radius=[3, 5], search=3, rounds=3,
          replicates=2, seed=3),
     ["--size=21,25x31", "--density=0.6,0.8", "--shares=90/10,80/20", "--radius=3,5", "--search=3", "--rounds=3",
      "--replicates=2", "--seed=3"]),
    (dict(rows=[21, 23], cols=27, radius=7, rounds=[2, 5], replicates=3, seed=0),
     ["--rows=21,23", "--cols=27", "--radius=7", "--rounds=2,5", "--replicates=3", "--seed=0"]),
]
FILES = ("runs.csv", "rounds.csv", "sweep.json")


@pytest.fixture
def program():
    path = os.environ.get("VANTIRO_SWEEP")
    if not path:
        pytest.fail("VANTIRO_SWEEP must name vantiro-sweep (CTest sets it)")
    return path


def cli_sweep(program, options, folder, **popen):
    return subprocess.run([program, *options, f"--out={folder}"], capture_output=True, text=True, **popen)


def folder_bytes(folder):
    return {name: (folder / name).read_bytes() for name in FILES}


def assert_table_is_csv(table, path):
    lines = path.read_text().splitlines()
    assert list(table.dtype.names) == lines[0].split(",")
    assert len(table) == len(lines) - 1
    for row, line in zip(table, lines[1:]):
        for value, cell in zip(row.tolist(), line.split(",")):
            if isinstance(value, str):
                assert value == cell
            elif cell == "":
                assert np.isnan(value)
            else:
                assert value == float(cell) and (isinstance(value, float) or str(value) == cell)


@pytest.mark.parametrize("keywords, options", SWEEPS)
def test_the_tables_and_the_folder_are_vantiro_sweeps(program, tmp_path, keywords, options):
    done = cli_sweep(program, options, tmp_path / "cli")
    assert done.returncode == 0, done.stderr
    tables = vantiro.sweep(**keywords, out=tmp_path / "python", progress=False)

    assert folder_bytes(tmp_path / "python") == folder_bytes(tmp_path / "cli")
    assert sorted(os.listdir(tmp_path / "python")) == sorted(FILES)
    assert_table_is_csv(tables.runs, tmp_path / "cli" / "runs.csv")
    assert_table_is_csv(tables.rounds, tmp_path / "cli" / "rounds.csv")
    # Without a folder, the same tables, and nothing left behind.
    runs, rounds = vantiro.sweep(**keywords, jobs=1, progress=False)
    assert runs.tobytes() == tables.runs.tobytes() and rounds.tobytes() == tables.rounds.tobytes()


# Runs long enough (the default world) for a signal to find the sweep under way.
KEYWORDS, OPTIONS = dict(groups=[2, 3], search=3, replicates=6, seed=9), \
    ["--groups=2,3", "--search=3", "--replicates=6", "--seed=9"]


def saved_parts(folder):
    working = folder / ".vantiro-sweep"
    return [name for name in os.listdir(working) if name.endswith(".part")] if working.is_dir() else []


def test_python_finishes_a_sweep_that_vantiro_sweep_left_at_ctrl_c(program, tmp_path):
    reference = tmp_path / "reference"
    assert cli_sweep(program, OPTIONS, reference).returncode == 0
    folder = tmp_path / "cut"
    sweeper = subprocess.Popen([program, *OPTIONS, "--jobs=1", f"--out={folder}"], stderr=subprocess.PIPE, text=True)
    while not saved_parts(folder) and sweeper.poll() is None:
        time.sleep(0.01)
    sweeper.send_signal(signal.SIGINT)
    _, said = sweeper.communicate()
    assert sweeper.returncode == -signal.SIGINT, said
    assert not (folder / "runs.csv").exists()

    vantiro.sweep(**KEYWORDS, out=folder, progress=False)
    assert folder_bytes(folder) == folder_bytes(reference)


def test_keyboard_interrupt_keeps_a_folder_that_vantiro_sweep_finishes(program, tmp_path):
    reference = tmp_path / "reference"
    assert cli_sweep(program, OPTIONS, reference).returncode == 0
    folder = tmp_path / "cut"
    seen = []

    def press_ctrl_c(done, total):
        seen.append((done, total))
        if done >= 2:
            os.kill(os.getpid(), signal.SIGINT)

    with pytest.raises(KeyboardInterrupt):
        vantiro.sweep(**KEYWORDS, jobs=1, out=folder, progress=press_ctrl_c)
    assert seen[-1][1] == 12 and 2 <= len(saved_parts(folder)) < 12
    assert not (folder / "runs.csv").exists()

    done = cli_sweep(program, OPTIONS, folder)
    assert done.returncode == 0, done.stderr
    assert folder_bytes(folder) == folder_bytes(reference)
    # A finished folder is read back, and not run again.
    assert len(vantiro.sweep(**KEYWORDS, out=folder, progress=False).runs) == 12


def test_progress_counts_the_runs_and_as_frame_gives_dataframes(tmp_path):
    pandas = pytest.importorskip("pandas")
    seen = []
    runs, rounds = vantiro.sweep(groups=[2, 3], size=21, radius=5, rounds=2, replicates=2, seed=5, as_frame=True,
                                 progress=lambda done, total: seen.append((done, total)))
    assert isinstance(runs, pandas.DataFrame) and isinstance(rounds, pandas.DataFrame)
    # From its beginning to its end, each count once.
    dones = [done for done, total in seen]
    assert seen[0] == (0, 4) and seen[-1] == (4, 4) and dones == sorted(set(dones))
    assert list(runs["run"]) == [0, 1, 2, 3]
    assert set(rounds["run"]) == {0, 1, 2, 3}


@pytest.mark.parametrize("keywords, error, message", [
    (dict(groups=[2, 5]), ValueError, "groups: 5 not in {2, 3, 4}"),
    (dict(groups=[2, 2]), ValueError, "groups: 2 is listed twice"),
    (dict(rounds=[]), ValueError, "rounds: an empty list"),
    (dict(rounds=True), TypeError, "rounds: True is of type bool"),
    (dict(search=[3, None]), TypeError, "search: None in a list"),
    (dict(search=40), ValueError, "search: 40 is not a whole number from 1 to 30"),
    (dict(size=[(31, 2)]), ValueError, "size: (31, 2): cols: 2 is not a whole number from 3"),
    (dict(size=[2.5]), TypeError, "size: 2.5 is of type float"),
    (dict(agents=[10], density=[0.5]), ValueError, "agents and density both give the agents"),
    (dict(shares=[(60, 40), (50, 30, 20)]), ValueError, "all of a sweep's shares give the same number of groups"),
    (dict(size=31, search=20), ValueError, "search: 20"),
    (dict(replicates=0), ValueError, "replicates: 0 is not a whole number from 1"),
    (dict(seed=-1), ValueError, "seed: -1"),
    (dict(jobs=True), TypeError, "jobs: True is a bool"),
    (dict(progress="yes"), TypeError, "progress: 'yes'"),
    (dict(colour=[1]), TypeError, "unexpected keyword argument 'colour'"),
    # A million rounds are read and their repeats looked for at once, before the count refuses them.
    (dict(rounds=range(1, 1_000_001), replicates=11), ValueError, "would hold more than 10000000 runs"),
    (dict(rounds=[*range(1, 100_001), 5]), ValueError, "rounds: 5 is listed twice"),
    (dict(start="/nonexistent/map.txt"), ValueError, "start: "),
    # A path is quoted as given: only the command line's option words lose their dashes.
    (dict(start="/nonexistent/a--b --c.txt"), ValueError, "start: cannot read '/nonexistent/a--b --c.txt'"),
    (dict(out=3), TypeError, "out: 3 is of type int; give a path"),
    # An array's repr would run over lines: its type is named instead.
    (dict(start=np.zeros((3, 3), np.uint8)), TypeError, "start: a numpy.ndarray; give a path: a str, bytes or"),
    (dict(out="/x\0y"), ValueError, "out: '/x\\x00y' holds a null byte"),
    (dict(out=b"/x\0y"), ValueError, "out: '/x\\x00y' holds a null byte"),
    (dict(start="/x\0y"), ValueError, "start: '/x\\x00y' holds a null byte"),
    (dict(start=b"/x\0y"), ValueError, "start: b'/x\\x00y' holds a null byte"),
    # The world's range, as vantiro-sweep names it, not the reader's (1 to 4194303).
    (dict(agents=[0], size=[41]), ValueError, "agents: 0 is outside 1 to 1680 (the grid's cells less one"),
    (dict(agents=[0]), ValueError, "agents: 0 is outside 1 to 3024"),
    (dict(agents=[2000, 5_000_000]), ValueError, "agents: 5000000 is outside 1 to 3024"),
])
def test_bad_arguments_raise_with_a_message(tmp_path, keywords, error, message):
    with pytest.raises(error, match=None) as raised:
        vantiro.sweep(**{"out": tmp_path / "out", "progress": False, **keywords})
    assert message in str(raised.value)
    assert not (tmp_path / "out").exists()


def test_a_folder_named_in_bytes_is_written_and_read_back(tmp_path):
    tables = vantiro.sweep(size=21, radius=5, rounds=2, replicates=1, seed=1, out=os.fsencode(tmp_path / "b"),
                           progress=False)
    assert len(tables.runs) == 1 and (tmp_path / "b" / "runs.csv").exists()


def test_a_folder_of_another_sweep_is_refused_and_left_alone(tmp_path):
    vantiro.sweep(size=21, radius=5, rounds=2, replicates=1, seed=1, out=tmp_path, progress=False)
    before = folder_bytes(tmp_path)
    with pytest.raises(ValueError, match="out: "):
        vantiro.sweep(size=21, radius=5, rounds=3, replicates=1, seed=1, out=tmp_path, progress=False)
    assert folder_bytes(tmp_path) == before


def test_as_frame_without_pandas_names_debians_package_before_any_run(tmp_path, monkeypatch):
    monkeypatch.setitem(sys.modules, "pandas", None)  # import pandas then fails
    with pytest.raises(ImportError, match="python3-pandas"):
        vantiro.sweep(size=21, radius=5, rounds=2, replicates=1, seed=1, out=tmp_path / "out", as_frame=True)
    assert not (tmp_path / "out").exists()


class Terminal(io.StringIO):
    def __init__(self, terminal):
        super().__init__()
        self.terminal = terminal

    def isatty(self):
        return self.terminal


class FakeBar:
    """tqdm as the sweep uses it: made with the total, updated, closed."""
    made = []

    def __init__(self, total, initial, unit):
        self.n, self.closed = initial, False
        FakeBar.made.append((total, self))

    def update(self, step):
        self.n += step

    def close(self):
        self.closed = True


@pytest.mark.parametrize("terminal, with_tqdm", [(True, False), (True, True), (False, False)])
def test_progress_true_is_a_line_or_tqdms_bar_on_a_terminal_and_nothing_elsewhere(monkeypatch, terminal, with_tqdm):
    stderr = Terminal(terminal)
    monkeypatch.setattr(sys, "stderr", stderr)
    monkeypatch.delitem(sys.modules, "ipykernel", raising=False)
    FakeBar.made.clear()
    monkeypatch.setitem(sys.modules, "tqdm", type(sys)("tqdm") if with_tqdm else None)
    if with_tqdm:
        sys.modules["tqdm"].tqdm = FakeBar
    vantiro.sweep(size=21, radius=5, rounds=2, replicates=3, seed=1)

    if with_tqdm:
        [(total, bar)] = FakeBar.made
        assert (total, bar.n, bar.closed) == (3, 3, True) and stderr.getvalue() == ""
    elif terminal:
        assert stderr.getvalue().startswith("\r") and "3 / 3 runs" in stderr.getvalue()
        assert stderr.getvalue().endswith("\n") and stderr.getvalue().count("\n") == 1
    else:
        assert stderr.getvalue() == ""
