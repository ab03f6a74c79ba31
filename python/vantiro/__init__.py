from . import _vantiro
from .simulation import Simulation, run

__doc__ = _vantiro.__doc__
__version__ = _vantiro.__version__
CHOICES = _vantiro.CHOICES
__all__ = ["CHOICES", "Simulation", "run"]

# Known by the names a user writes, which pickle then takes too.
for _public in (Simulation, run):
    _public.__module__ = __name__
del _public
