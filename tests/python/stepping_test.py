"""A run stepped turn by turn or round by round is the run that run() plays: each step does
what it reports, and every way of stepping ends with the same log, grid and metrics."""
import numpy as np
import pytest

import vantiro

SETTINGS = [dict(seed=7), dict(groups=4, discrimination="exists", search="3", seed=2), dict(rounds=3, seed=9)]


def final_state(sim):
    # The metrics' bytes: NaN is equal to itself there, and every other value bit for bit.
    return sim.log, sim.grid.tolist(), sim.agents.tolist(), sim.metrics.tobytes(), sim.stop_reason, sim.round


def moves_in_log(sim):
    return [int(line.split(" : ")[1]) for line in sim.log if line.startswith("#")]


@pytest.mark.parametrize("settings", SETTINGS)
def test_turn_by_turn_each_turn_moves_what_it_reports_and_ends_as_run_does(settings):
    sim = vantiro.Simulation(**settings)
    moves_by_round = {}
    while not sim.finished:
        before_turn, before_round = sim.turn, sim.round
        agent, start, end = sim.play_turn()
        new_round = before_turn in (0, 2500)
        assert (sim.round, sim.turn) == ((before_round + 1, 1) if new_round else (before_round, before_turn + 1))
        assert 1 <= agent <= 2500
        assert tuple(sim.agents[agent - 1, :2]) == end
        if end != start:
            moves_by_round[sim.round] = moves_by_round.get(sim.round, 0) + 1
            assert sim.grid[start[0] - 1, start[1] - 1] == 0
            assert sim.grid[end[0] - 1, end[1] - 1] == sim.agents[agent - 1, 2]
    assert [moves_by_round.get(r, 0) for r in range(1, sim.round + 1)] == moves_in_log(sim)
    assert final_state(sim) == final_state(vantiro.run(**settings))


@pytest.mark.parametrize("settings", SETTINGS)
def test_round_by_round_returns_the_movers_and_ends_as_run_does(settings):
    sim = vantiro.Simulation(**settings)
    movers_per_round = []
    while not sim.finished:
        moved = sim.play_round()
        assert sim.turn == 2500
        assert len(moved) == len({agent for agent, _, _ in moved})  # an agent has one turn a round
        assert all(start != end and tuple(sim.agents[agent - 1, :2]) == end for agent, start, end in moved)
        movers_per_round.append(len(moved))
        assert len(sim.metrics) == sim.round + 1
    assert movers_per_round == moves_in_log(sim)
    assert final_state(sim) == final_state(vantiro.run(**settings))


def test_steps_of_every_kind_mixed_end_as_run_does():
    sim = vantiro.Simulation(groups=3, seed=4)
    turns = [sim.play_turn() for _ in range(1000)]
    rest_of_round = sim.play_round()
    assert len([t for t in turns if t[1] != t[2]]) + len(rest_of_round) == moves_in_log(sim)[0]
    sim.play_turn()
    assert (sim.round, sim.turn) == (2, 1)
    assert sim.run() == sim.stop_reason
    assert final_state(sim) == final_state(vantiro.run(groups=3, seed=4))


def test_a_new_simulation_holds_the_prepared_start():
    sim = vantiro.Simulation(groups=3, seed=8)
    assert (sim.round, sim.turn, sim.finished, sim.stop_reason, sim.log) == (0, 0, False, None, [])
    assert sim.metrics[["round", "moves"]].tolist() == [(0, 0)]
    assert sim.metrics.tobytes() == vantiro.run(groups=3, seed=8).metrics[:1].tobytes()
    counts = np.bincount(sim.grid.ravel(), minlength=4)
    assert counts[1:].tolist() == [sim.metrics[0][f"count_{g}"] for g in (1, 2, 3)]


def test_the_round_limit_ends_the_run_after_its_round():
    sim = vantiro.Simulation(rounds=2, seed=1)
    sim.play_round()
    assert not sim.finished and sim.log[-1] == f"#1 : {moves_in_log(sim)[0]}  "
    sim.play_round()
    assert (sim.finished, sim.stop_reason, sim.round) == (True, "round limit", 2)
    assert sim.log[2] == "Normal End of Job"


@pytest.mark.parametrize("step", ["play_turn", "play_round", "run"])
def test_a_finished_run_refuses_to_play(step):
    sim = vantiro.run(rounds=1, seed=1)
    with pytest.raises(RuntimeError, match="ended"):
        getattr(sim, step)()
    assert len(sim.log) == 5  # one round, the end and the 3-row matrix: nothing played


def test_a_seed_from_the_clock_is_told_and_repeats_the_run():
    sim = vantiro.run(rounds=5)
    assert 0 <= sim.seed <= 4294967295
    again = vantiro.run(rounds=5, seed=sim.seed)
    assert final_state(again) == final_state(sim)
