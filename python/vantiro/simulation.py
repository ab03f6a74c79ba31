"""A run as Python holds it: the compiled run, set up exactly once, behind the attributes that
the package documents."""
import ast
import inspect

from . import _vantiro

# The settings as keyword-only parameters, with the defaults that the compiled reader documents.
_SETTINGS = [inspect.Parameter(name, inspect.Parameter.KEYWORD_ONLY, default=ast.literal_eval(default))
             for name, default in _vantiro.SETTING_DEFAULTS]


def _documented_as_compiled(method):
    """Takes the compiled run's documentation of the method, which is written once, there."""
    method.__doc__ = getattr(_vantiro.Simulation, method.__name__).__doc__
    return method


def _read_only(name):
    """An attribute of the compiled run, read through, with its documentation."""
    return property(lambda self: getattr(self._compiled(), name), doc=getattr(_vantiro.Simulation, name).__doc__)


class Simulation:
    __doc__ = _vantiro.Simulation.__doc__
    __slots__ = ("_run",)

    @_documented_as_compiled
    def __init__(self, **settings):
        # A second set-up would leave a caller unsure which run it holds.
        try:
            self._run
        except AttributeError:
            pass
        else:
            raise RuntimeError("this Simulation is set up already; make a new one for another run")
        self._run = _vantiro.Simulation(**settings)

    def _compiled(self):
        """The compiled run. An instance made without __init__ (Simulation.__new__(Simulation))
        holds none, and every use of it says so."""
        try:
            return self._run
        except AttributeError:
            raise RuntimeError("this Simulation was never set up; make one with vantiro.Simulation(...)") from None

    @_documented_as_compiled
    def play_turn(self):
        return self._compiled().play_turn()

    @_documented_as_compiled
    def play_round(self):
        return self._compiled().play_round()

    def run(self, *, progress=None):
        """run(*, progress=None) -> str

Plays to the end of the run and returns its stop reason: 'one group', 'no
moves' or 'round limit'. progress, when given, is called with each round's
metrics row as the round ends (see rounds()), for a display of how far the run
has come. Raises RuntimeError once the run has ended."""
        if progress is None or progress is False:
            return self._compiled().run()
        # Refused before a round is played, not after.
        if not callable(progress):
            raise TypeError(f"progress: {progress!r} is of type {type(progress).__name__}; give None or a callable "
                            "taking a metrics row")
        for row in self.rounds():
            progress(row)
        return self.stop_reason

    def rounds(self):
        """rounds() -> iterator of metrics rows

Plays the run round by round and yields each round's metrics row as the round
ends (what sim.metrics[-1] then holds), until the run ends:

    for row in sim.rounds():
        print(row["round"], row["dissimilarity"])

A round under way is played to its end first. Leaving the loop early leaves
the run where it stands, to be played on. On a run that has ended it raises
RuntimeError, as the other steps do."""
        run = self._compiled()
        while True:
            run.end_round()
            yield run.last_metrics()
            if run.finished:
                return

    def to_frame(self):
        """to_frame() -> pandas.DataFrame

The metrics so far as a pandas DataFrame, one row per round, with every
setting but start (sim.settings) as a further column of the same value on
every row, so that the frames of several runs concatenate into one table.
Needs pandas (Debian's python3-pandas)."""
        metrics, settings = self.metrics, self.settings
        frame = _pandas("to_frame").DataFrame(metrics)
        for name, value in settings.items():
            if name != "start":
                frame[name] = [value] * len(frame)
        return frame

    @_documented_as_compiled
    def measures(self):
        return self._compiled().measures()

    @_documented_as_compiled
    def impact(self, group):
        return self._compiled().impact(group)

    @_documented_as_compiled
    def __repr__(self):
        return repr(self._compiled())

    def __reduce__(self):
        # A pickle or a copy keeps the run as it stands, generator and all, and takes it up
        # there, without playing its past again: a copy is a branch point.
        return _restored, (self._compiled()._state(),)

    finished = _read_only("finished")
    stop_reason = _read_only("stop_reason")
    turn = _read_only("turn")
    round = _read_only("round")
    seed = _read_only("seed")
    grid = _read_only("grid")
    agents = _read_only("agents")
    positions = _read_only("positions")
    group_of = _read_only("group_of")
    log = _read_only("log")
    metrics = _read_only("metrics")
    settings = _read_only("settings")


# The settings reach the compiled reader as given, so that a setting left out stays left out
# (shares or a start map then give the groups); the signatures tell editors and help() the rest.
Simulation.__init__.__signature__ = inspect.Signature(
    [inspect.Parameter("self", inspect.Parameter.POSITIONAL_ONLY), *_SETTINGS])


def run(*, progress=None, **settings):
    """A Simulation with these settings, played to its end: run(seed=7).log is the
output of vantiro-run --seed 7. The settings are Simulation's; progress is
Simulation.run()'s."""
    sim = Simulation(**settings)
    sim.run(progress=progress)
    return sim


run.__signature__ = inspect.Signature(
    [*_SETTINGS, inspect.Parameter("progress", inspect.Parameter.KEYWORD_ONLY, default=None)],
    return_annotation=Simulation)


def _restored(state):
    """A Simulation taken up from what its pickle or copy kept."""
    sim = Simulation.__new__(Simulation)
    sim._run = _vantiro.Simulation._restored(state)
    return sim


def _pandas(function):
    """pandas, which only the tables need, and which the package does not require."""
    try:
        import pandas
    except ImportError as missing:
        raise ImportError(f"{function}() needs pandas: on Debian, apt install python3-pandas (or pip install "
                          "pandas into your virtual environment)") from missing
    return pandas
