"""Tables that fit the run: the metrics hold the columns of the run's groups alone, counts as
integers, and to_frame() gives them with the settings as a pandas DataFrame, which pandas being
absent turns into an ImportError that names the package to install."""
import sys

import numpy as np
import pandas as pd
import pytest

import vantiro


@pytest.mark.parametrize("groups", [2, 3, 4])
def test_the_metrics_hold_the_columns_of_the_runs_groups_with_counts_as_integers(groups):
    sim = vantiro.run(groups=groups, rounds=5, seed=3)
    numbered = range(1, groups + 1)
    assert list(sim.metrics.dtype.names) == ["round", "moves", *(f"count_{g}" for g in numbered), "similar",
                                             "dissimilarity", "information", *(f"isolation_{g}" for g in numbered)]
    for name in sim.metrics.dtype.names:
        whole = name in ("round", "moves") or name.startswith("count_")
        assert sim.metrics.dtype[name] == (np.int64 if whole else np.float64), name
    counts = np.stack([sim.metrics[f"count_{g}"] for g in numbered])
    assert (counts.sum(axis=0) == 2500).all()
    assert counts[:, 0].tolist() == np.bincount(vantiro.Simulation(groups=groups, seed=3).group_of)[1:].tolist()


def test_to_frame_gives_the_metrics_with_the_settings_and_frames_of_runs_concatenate():
    runs = [vantiro.run(groups=3, rounds=4, seed=seed) for seed in (1, 2)]
    frames = [sim.to_frame() for sim in runs]
    for sim, frame in zip(runs, frames):
        settings = {name: value for name, value in sim.settings.items() if name != "start"}
        assert list(frame.columns) == [*sim.metrics.dtype.names, *settings]
        assert len(frame) == len(sim.metrics)
        for name in sim.metrics.dtype.names:
            assert frame[name].dtype == sim.metrics.dtype[name]
            assert frame[name].tolist() == sim.metrics[name].tolist()
        assert all(frame[name].tolist() == [value] * len(frame) for name, value in settings.items())
    table = pd.concat(frames, ignore_index=True)
    assert table.groupby("seed")["round"].max().to_dict() == {sim.seed: sim.round for sim in runs}


def test_without_pandas_to_frame_raises_import_error_naming_the_package(monkeypatch):
    monkeypatch.setitem(sys.modules, "pandas", None)  # what an import then finds: no pandas
    sim = vantiro.Simulation(seed=1)
    with pytest.raises(ImportError, match=r"to_frame\(\) needs pandas: on Debian, apt install python3-pandas"):
        sim.to_frame()
