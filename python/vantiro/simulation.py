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

    @_documented_as_compiled
    def run(self):
        return self._compiled().run()

    @_documented_as_compiled
    def measures(self):
        return self._compiled().measures()

    @_documented_as_compiled
    def impact(self, group):
        return self._compiled().impact(group)

    @_documented_as_compiled
    def __repr__(self):
        return repr(self._compiled())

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


def run(**settings):
    """A Simulation with these settings, played to its end: run(seed=7).log is the
output of vantiro-run --seed 7. The settings are Simulation's."""
    sim = Simulation(**settings)
    sim.run()
    return sim


run.__signature__ = inspect.Signature(_SETTINGS, return_annotation=Simulation)
