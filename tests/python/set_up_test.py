"""A Simulation is used only once set up, and set up only once: an instance made without its
set-up, or set up a second time, raises RuntimeError instead of crashing the interpreter or
being ignored."""
import pytest

import vantiro
from simulation_uses import EVERY_USE
from vantiro import _vantiro

# The public class, and the compiled one under it, which must hold on its own too.
CLASSES = [vantiro.Simulation, _vantiro.Simulation]


@pytest.mark.parametrize("cls", CLASSES)
@pytest.mark.parametrize("name, use", EVERY_USE.items(), ids=EVERY_USE.keys())
def test_every_use_of_an_instance_never_set_up_raises_runtime_error(cls, name, use):
    if name != "repr" and not hasattr(cls, name):
        pytest.skip("the public class alone offers it")
    unset = cls.__new__(cls)
    with pytest.raises(RuntimeError, match=r"never set up; make one with vantiro\.Simulation\(\.\.\.\)"):
        use(unset)


def test_the_compiled_attributes_refuse_an_object_of_another_type():
    with pytest.raises(TypeError, match="expected a Simulation, not int"):
        _vantiro.Simulation.round.fget(5)


def test_a_second_set_up_raises_and_leaves_the_run_as_it_was():
    sim = vantiro.Simulation(seed=3)
    sim.play_round()
    before = (repr(sim), sim.log, sim.grid.tolist())
    with pytest.raises(RuntimeError, match="set up already; make a new one"):
        sim.__init__(groups=4, seed=9)
    assert (repr(sim), sim.log, sim.grid.tolist()) == before
    sim.run()
    assert sim.log == vantiro.run(seed=3).log


def test_an_instance_never_set_up_can_be_set_up_once_and_a_failed_set_up_leaves_it_unset():
    sim = vantiro.Simulation.__new__(vantiro.Simulation)
    with pytest.raises(ValueError, match="groups: 9"):
        sim.__init__(groups=9)
    with pytest.raises(RuntimeError, match="never set up"):
        sim.round
    sim.__init__(seed=3)
    sim.run()
    assert sim.log == vantiro.run(seed=3).log
