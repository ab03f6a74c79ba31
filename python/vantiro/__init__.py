from . import _vantiro
from .simulation import Simulation, run
from .sweep import Tables, sweep

__doc__ = _vantiro.__doc__
__version__ = _vantiro.__version__
CHOICES = _vantiro.CHOICES
__all__ = ["CHOICES", "Simulation", "Tables", "run", "sweep"]

# Known by the names a user writes, which pickle then takes too.
for _public in (Simulation, run, sweep, Tables):
    _public.__module__ = __name__
del _public
