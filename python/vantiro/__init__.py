from . import _vantiro
from .simulation import Simulation, run

__doc__ = _vantiro.__doc__
CHOICES = _vantiro.CHOICES
__all__ = ["CHOICES", "Simulation", "run"]
