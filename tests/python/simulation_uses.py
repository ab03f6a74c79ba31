"""Everything a Simulation offers, each used once: for the tests that a use is refused in
every way at once."""
import copy

EVERY_USE = {
    "play_turn": lambda sim: sim.play_turn(),
    "play_round": lambda sim: sim.play_round(),
    "run": lambda sim: sim.run(),
    "rounds": lambda sim: next(sim.rounds()),
    "finished": lambda sim: sim.finished,
    "stop_reason": lambda sim: sim.stop_reason,
    "turn": lambda sim: sim.turn,
    "round": lambda sim: sim.round,
    "seed": lambda sim: sim.seed,
    "settings": lambda sim: sim.settings,
    "grid": lambda sim: sim.grid,
    "agents": lambda sim: sim.agents,
    "positions": lambda sim: sim.positions,
    "group_of": lambda sim: sim.group_of,
    "log": lambda sim: sim.log,
    "metrics": lambda sim: sim.metrics,
    "measures": lambda sim: sim.measures(),
    "impact": lambda sim: sim.impact(1),
    "to_frame": lambda sim: sim.to_frame(),
    "copy": copy.deepcopy,
    "repr": repr,
}
