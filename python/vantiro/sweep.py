"""vantiro.sweep: a study over settings and seeds in one call, carried out by the same code as
vantiro-sweep, so that its tables are that program's files and its folder is that program's
folder."""
import collections
import inspect
import operator
import os
import sys
import time

from . import _vantiro
from .simulation import _pandas

# The lists in the order vantiro-sweep combines them (the table of settings' order); the
# world's come last.
_LISTS = tuple(setting["name"] for setting in _vantiro.SETTINGS if setting["swept"])
# The columns that hold words, and those that hold whole numbers; the others hold floats.
_WORDS = {"stop"} | {setting["name"] for setting in _vantiro.SETTINGS if not setting["whole"]}
_WHOLE = {"run", "point", "replicate", "seed", "rounds_played", "round", "moves"} | {
    setting["name"] for setting in _vantiro.SETTINGS if setting["whole"]}

# Every setting is a keyword of sweep(), in the table's order: a list, or the start map's file.
_SETTING_NAMES = tuple(setting["name"] for setting in _vantiro.SETTINGS)

Tables = collections.namedtuple("Tables", ["runs", "rounds"])
Tables.__doc__ = "What vantiro.sweep returns: the table of runs.csv and that of rounds.csv."


def _as_list(name, value):
    """The list that a sweep's keyword gives: one value is a list of one. A size's (rows, cols)
    tuple and a sequence of shares are one value too."""
    if isinstance(value, (str, bytes)) or not hasattr(value, "__iter__"):
        return [value]
    if name == "size" and isinstance(value, tuple):
        return [value]
    items = list(value)
    if name == "shares" and items and not isinstance(items[0], (str, list, tuple)):
        return [value]
    return items


def _whole(name, value, allow_none=False):
    """An int that is no bool (a bool is an int to Python, but no count)."""
    if value is None and allow_none:
        return None
    if isinstance(value, bool) or type(value).__name__ == "bool_":  # numpy's too, without importing numpy
        raise TypeError(f"{name}: {value!r} is a bool; give an int")
    try:
        return operator.index(value)
    except TypeError:
        raise TypeError(f"{name}: {value!r} is of type {type(value).__name__}; give an int") from None


def _path(name, value, convert):
    """The path that a keyword names, as `convert` (os.fspath or os.fsdecode) gives it; a value
    that names no path raises TypeError naming the keyword, and one that no file can have
    ValueError."""
    try:
        path = convert(value)
    except TypeError:
        kind = type(value)
        shown = repr(value)
        if "\n" in shown or len(shown) > 40:
            # An array's repr runs over many lines: its type says enough.
            named = kind.__qualname__ if kind.__module__ == "builtins" else f"{kind.__module__}.{kind.__qualname__}"
            said = f"a {named}"
        else:
            said = f"{shown} is of type {kind.__name__}"
        raise TypeError(f"{name}: {said}; give a path: a str, bytes or os.PathLike") from None
    # The system would refuse it only once the sweep asks, without the keyword.
    if ("\0" if isinstance(path, str) else b"\0") in path:
        raise ValueError(f"{name}: {path!r} holds a null byte, which no path can")
    return path


class _Line:
    """How far a sweep is, on one line redrawn in place: on a terminal and in a notebook, which
    both take a carriage return back to the line's start."""

    def __init__(self, stream):
        self._stream, self._shown, self._start, self._first = stream, 0.0, time.monotonic(), None

    def __call__(self, done, total, last):
        now = time.monotonic()
        if self._first is None:
            self._first, self._start = done, now
        if not last and now - self._shown < 0.25:
            return
        self._shown = now
        elapsed, here = now - self._start, done - self._first
        text = f"\r{done} / {total} runs, {elapsed:.0f} s"
        if here > 0 and done < total:
            text += f", about {elapsed / here * (total - done):.0f} s left"
        self._stream.write(text.ljust(48) + ("\n" if last else ""))
        self._stream.flush()


class _Bar:
    """tqdm's bar, where tqdm is installed."""

    def __init__(self, tqdm):
        self._tqdm, self._bar = tqdm, None

    def __call__(self, done, total, last):
        if self._bar is None:
            self._bar = self._tqdm(total=total, initial=done, unit="run")
        self._bar.update(done - self._bar.n)
        if last:
            self._bar.close()


def _display(progress):
    """The callable that the compiled sweep calls with (done, total, last), or None."""
    if progress is False or progress is None:
        return None
    if progress is True:
        # As vantiro-sweep: nothing where no one watches (a log file, a pipe), a line on a terminal
        # and in a notebook, whose kernel is no terminal.
        if not (sys.stderr.isatty() or "ipykernel" in sys.modules):
            return None
        try:
            # The plain bar: tqdm.auto would want ipywidgets in a notebook, and warn without it.
            from tqdm import tqdm
        except ImportError:
            return _Line(sys.stderr)
        return _Bar(tqdm)
    if not callable(progress):
        raise TypeError(f"progress: {progress!r} is of type {type(progress).__name__}; give True, False or a "
                        "callable taking (done, total)")
    told = []

    def tell(done, total, last):
        # The end comes once more as the sweep's last word: the caller hears each count once.
        if told != [done, total]:
            told[:] = [done, total]
            progress(done, total)

    return tell


def _table(path):
    """A CSV file of the sweep as a numpy structured array, one field per column, each value the
    number or the word the file holds. A cell left empty (the measure of a group that a run
    does not have) is NaN, in a column of floats."""
    # numpy loads with the first table, as with the first array of a run, not with the package.
    import numpy as np

    with open(path, encoding="utf-8") as file:
        names = file.readline().rstrip("\n").split(",")
        rows = [line.rstrip("\n").split(",") for line in file]
    columns = list(zip(*rows)) if rows else [()] * len(names)
    arrays = []
    for name, cells in zip(names, columns):
        if name in _WORDS:
            arrays.append(np.array(cells, dtype=str) if cells else np.array([], dtype="U1"))
        elif "" in cells or not (name in _WHOLE or name.startswith("count_")):
            arrays.append(np.array([cell or "nan" for cell in cells], dtype=np.float64))
        else:
            arrays.append(np.array(cells, dtype=np.int64) if cells else np.array([], dtype=np.int64))
    table = np.empty(len(rows), dtype=[(name, array.dtype) for name, array in zip(names, arrays)])
    for name, array in zip(names, arrays):
        table[name] = array
    return table


def sweep(*, replicates=10, seed=None, jobs=None, out=None, progress=True, as_frame=False, **settings):
    """sweep(*, groups=None, ..., replicates=10, seed=None, jobs=None, out=None, progress=True, as_frame=False) -> Tables

Runs every combination of the listed values, each replicated with its own seed,
exactly as vantiro-sweep does with the same lists, and returns the tables
(runs, rounds): runs.csv and rounds.csv of that command, as numpy structured
arrays (pandas DataFrames with as_frame=True, which needs Debian's
python3-pandas).

Lists: groups, discrimination, rounds, search, decay, shape, and the world's
size (N, (rows, cols) or 'RxC'), rows, cols, agents, density, shares and
radius; each value as Simulation() takes it, a single value meaning a list of
one, each value at most once; None keeps vantiro-sweep's default. start names a
start map's file (the --grid-out format) for every run. Replicate k of every
point runs with seed (seed + k) mod 2**32; seed=None takes one from the clock
(or, resuming, the folder's). jobs runs that many at once (None: every core),
without the interpreter lock.

out=FOLDER writes the folder vantiro-sweep --out FOLDER would (runs.csv,
rounds.csv, sweep.json) and resumes one that either front end began. Ctrl+C
stops between runs with KeyboardInterrupt; out keeps every finished run, and
the same call resumes it. progress: True shows how far the sweep is on one
line (tqdm's bar when tqdm is installed), False nothing, a callable is called
with (done, total) as runs end. For sweeps over several machines, use
mpirun vantiro-sweep."""
    for name in settings:
        if name not in _SETTING_NAMES:
            raise TypeError(f"sweep() got an unexpected keyword argument '{name}'")
    lists = {name: _as_list(name, settings[name]) for name in _LISTS if settings.get(name) is not None}
    start = settings.get("start")
    replicates = _whole("replicates", replicates)
    seed = _whole("seed", seed, allow_none=True)
    jobs = _whole("jobs", jobs, allow_none=True)
    start = None if start is None else _path("start", start, os.fspath)
    # A folder named in bytes is decoded as the file system names it, as os does.
    folder = None if out is None else _path("out", out, os.fsdecode)
    display = _display(progress)
    if as_frame:
        pandas = _pandas("sweep")
    if folder is None:
        import tempfile  # with its own imports, for sweeps without a folder alone

        with tempfile.TemporaryDirectory(prefix="vantiro-sweep-") as made:
            tables = _carry_out(lists, replicates, seed, jobs, made, start, display)
    else:
        tables = _carry_out(lists, replicates, seed, jobs, folder, start, display)
    if as_frame:
        return Tables(pandas.DataFrame(tables.runs), pandas.DataFrame(tables.rounds))
    return tables


def _carry_out(lists, replicates, seed, jobs, folder, start, display):
    notes = _vantiro.sweep(lists, replicates, seed, jobs, folder, start, display)
    if notes:
        sys.stderr.write(notes)
    return Tables(_table(os.path.join(folder, "runs.csv")), _table(os.path.join(folder, "rounds.csv")))


# The keywords as help() and editors show them: the settings, each None by default, then the rest.
sweep.__signature__ = inspect.Signature(
    [inspect.Parameter(name, inspect.Parameter.KEYWORD_ONLY, default=None) for name in _SETTING_NAMES] +
    [parameter for parameter in inspect.signature(sweep).parameters.values()
     if parameter.kind == inspect.Parameter.KEYWORD_ONLY])
