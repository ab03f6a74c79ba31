"""Round by round: rounds() yields each round's metrics row as the round ends, and run() with
progress calls back with the same rows; both play the very run that run() plays alone."""
import pytest

import vantiro

SETTINGS = [dict(seed=7), dict(groups=4, search=3, seed=2), dict(rounds=3, seed=9)]


def final_state(sim):
    return sim.log, sim.grid.tolist(), sim.metrics.tobytes(), sim.stop_reason


@pytest.mark.parametrize("settings", SETTINGS)
def test_rounds_yields_each_rows_as_its_round_ends_and_plays_the_run(settings):
    sim = vantiro.Simulation(**settings)
    rows = []
    for row in sim.rounds():
        assert (row["round"], sim.round, sim.turn) == (len(rows) + 1, len(rows) + 1, len(sim.agents))
        rows.append(row.tobytes())
    assert rows == [row.tobytes() for row in sim.metrics[1:]]
    assert final_state(sim) == final_state(vantiro.run(**settings))


def test_rounds_first_ends_the_round_under_way_and_a_loop_left_early_plays_on():
    sim = vantiro.Simulation(groups=3, seed=4)
    for _ in range(1000):
        sim.play_turn()
    for row in sim.rounds():
        if row["round"] == 2:
            break
    assert (sim.round, sim.finished) == (2, False)
    sim.run()
    assert final_state(sim) == final_state(vantiro.run(groups=3, seed=4))


def test_progress_is_called_after_each_round_and_may_look_at_the_run():
    seen = []
    sim = vantiro.Simulation(seed=7)
    assert sim.run(progress=lambda row: seen.append((row["round"], sim.round, row.tobytes()))) == sim.stop_reason
    assert seen == [(r, r, sim.metrics[r].tobytes()) for r in range(1, sim.round + 1)]
    rows = []
    assert final_state(vantiro.run(seed=7, progress=rows.append)) == final_state(sim)
    assert [row.tobytes() for row in rows] == [row.tobytes() for row in sim.metrics[1:]]


def test_an_error_in_progress_stops_the_run_after_its_round_ready_to_play_on():
    sim = vantiro.Simulation(seed=7)

    def stop_at_round_2(row):
        if row["round"] == 2:
            raise ValueError("enough")

    with pytest.raises(ValueError, match="enough"):
        sim.run(progress=stop_at_round_2)
    assert (sim.round, sim.turn, sim.finished) == (2, 2500, False)
    sim.run()
    assert final_state(sim) == final_state(vantiro.run(seed=7))


@pytest.mark.parametrize("play", [lambda sim: next(sim.rounds()), lambda sim: sim.run(progress=print)])
def test_a_finished_run_refuses_to_play_round_by_round(play):
    sim = vantiro.run(rounds=1, seed=1)
    with pytest.raises(RuntimeError, match="ended"):
        play(sim)


def test_progress_false_plays_quietly_and_anything_else_but_a_callable_is_refused_before_a_round():
    sim = vantiro.Simulation(seed=7, rounds=2)
    assert sim.run(progress=False) in ("one group", "no moves", "round limit")
    for wrong in (True, "yes", 3):
        fresh = vantiro.Simulation(seed=7, rounds=2)
        with pytest.raises(TypeError, match="progress: "):
            fresh.run(progress=wrong)
        assert fresh.round == 0
