from . import _vantiro
from .simulation import Simulation, run

__doc__ = _vantiro.__doc__
__all__ = ["Simulation", "run"]
