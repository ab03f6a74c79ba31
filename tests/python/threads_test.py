"""A run plays without holding the interpreter: other threads go on meanwhile, another
thread's use of the same Simulation is refused, and Ctrl+C stops it between two turns, ready to
play on to the end it would have had."""
import signal
import threading

import pytest

import vantiro
from simulation_uses import EVERY_USE

# A run that lasts its 100 rounds with the whole grid searched: thousands of turns, played in
# many stretches between which another thread can act.
LONG_RUN = dict(groups=3, search="global", decay="nb", seed=5)


class Bystander(threading.Thread):
    """Another thread that looks at `sim` until it sees it playing (its attributes then refuse
    this thread) and then calls act() once. It can only see that while the playing thread has
    let go of the interpreter; saw_playing tells whether it did before the run ended."""

    def __init__(self, sim, act):
        super().__init__()
        self.sim, self.act = sim, act
        self.saw_playing = False
        self.outcome = None

    def run(self):
        while True:
            try:
                if self.sim.finished:
                    return
            except RuntimeError:
                break
        self.saw_playing = True
        self.outcome = self.act()


def test_other_threads_go_on_while_a_run_plays():
    sim = vantiro.Simulation(**LONG_RUN)
    bystander = Bystander(sim, act=lambda: None)
    bystander.start()
    sim.run()
    bystander.join()
    assert bystander.saw_playing


def test_another_threads_use_of_a_playing_simulation_is_refused_and_changes_nothing():
    sim = vantiro.Simulation(**LONG_RUN)

    def use_it_every_way():
        refused = {}
        for name, use in EVERY_USE.items():
            try:
                use(sim)
                refused[name] = "allowed"
            except RuntimeError as error:
                refused[name] = str(error)
        return refused

    bystander = Bystander(sim, act=use_it_every_way)
    bystander.start()
    sim.run()
    bystander.join()
    assert bystander.saw_playing
    assert all("in use by another thread" in outcome for outcome in bystander.outcome.values()), bystander.outcome
    assert sim.log == vantiro.run(**LONG_RUN).log


@pytest.fixture
def ctrl_c_raises_keyboard_interrupt():
    # A process started in the background may inherit SIGINT ignored, and Python then keeps it so.
    previous = signal.signal(signal.SIGINT, signal.default_int_handler)
    yield
    signal.signal(signal.SIGINT, previous)


def test_ctrl_c_stops_a_run_between_turns_and_it_plays_on_to_the_uninterrupted_end(ctrl_c_raises_keyboard_interrupt):
    sim = vantiro.Simulation(**LONG_RUN)
    bystander = Bystander(sim, act=lambda: signal.pthread_kill(threading.main_thread().ident, signal.SIGINT))
    bystander.start()
    with pytest.raises(KeyboardInterrupt):
        sim.run()
    bystander.join()
    assert bystander.saw_playing
    assert not sim.finished and sim.round >= 1
    assert sim.run() == "round limit"
    assert sim.log == vantiro.run(**LONG_RUN).log
