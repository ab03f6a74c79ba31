# Types of the package for editors and type checkers; the package itself documents them.
import os
from typing import Any, Callable, Iterator, Literal, NamedTuple, Sequence

import numpy as np
import numpy.typing as npt

__version__: str

Groups = Literal[2, 3, 4]
Discrimination = bool | Literal["none", "exists"]
# A number of rings (1 to 30, and no wider than the grid allows), or the whole grid; the
# command line's text of a number ("9") is read too.
Search = int | Literal["global", "3", "6", "9"]
Decay = Literal[0, 1, 2, 3, 4, "nb", "0", "1", "2", "3", "4"]
Shape = Literal["d^2", "d", "d^1/2", "d^1/4", "RU"]
StopReason = Literal["one group", "no moves", "round limit"]
Cell = tuple[int, int]
Turn = tuple[int, Cell, Cell]

CHOICES: dict[str, Sequence[Any]]

class Simulation:
    def __init__(
        self,
        *,
        groups: Groups | None = None,
        discrimination: Discrimination = False,
        rounds: int = 100,
        search: Search = 9,
        decay: Decay = 4,
        shape: Shape = "d",
        seed: int | None = None,
        rows: int | None = None,
        cols: int | None = None,
        agents: int | None = None,
        density: float | str | None = None,
        shares: Sequence[int] | None = None,
        radius: int = 15,
        start: npt.NDArray[np.uint8] | None = None,
    ) -> None: ...
    def play_turn(self) -> Turn: ...
    def play_round(self) -> list[Turn]: ...
    def run(self, *, progress: Callable[[np.void], object] | None = None) -> StopReason: ...
    def rounds(self) -> Iterator[np.void]: ...
    def measures(self) -> dict[str, float]: ...
    def impact(self, group: int) -> npt.NDArray[np.float64]: ...
    def to_frame(self) -> Any: ...
    @property
    def finished(self) -> bool: ...
    @property
    def stop_reason(self) -> StopReason | None: ...
    @property
    def turn(self) -> int: ...
    @property
    def round(self) -> int: ...
    @property
    def seed(self) -> int: ...
    @property
    def settings(self) -> dict[str, Any]: ...
    @property
    def grid(self) -> npt.NDArray[np.uint8]: ...
    @property
    def agents(self) -> npt.NDArray[np.int32]: ...
    @property
    def positions(self) -> npt.NDArray[np.int32]: ...
    @property
    def group_of(self) -> npt.NDArray[np.uint8]: ...
    @property
    def log(self) -> list[str]: ...
    @property
    def metrics(self) -> np.ndarray: ...

def run(
    *,
    groups: Groups | None = None,
    discrimination: Discrimination = False,
    rounds: int = 100,
    search: Search = 9,
    decay: Decay = 4,
    shape: Shape = "d",
    seed: int | None = None,
    rows: int | None = None,
    cols: int | None = None,
    agents: int | None = None,
    density: float | str | None = None,
    shares: Sequence[int] | None = None,
    radius: int = 15,
    start: npt.NDArray[np.uint8] | None = None,
    progress: Callable[[np.void], object] | None = None,
) -> Simulation: ...

# A sweep's lists take one value, or a sequence of them.
Size = int | tuple[int, int] | str

class Tables(NamedTuple):
    runs: Any
    rounds: Any

def sweep(
    *,
    groups: Groups | Sequence[Groups] | None = None,
    discrimination: Discrimination | Sequence[Discrimination] | None = None,
    rounds: int | Sequence[int] | None = None,
    search: Search | Sequence[Search] | None = None,
    decay: Decay | Sequence[Decay] | None = None,
    shape: Shape | Sequence[Shape] | None = None,
    size: Size | Sequence[Size] | None = None,
    rows: int | Sequence[int] | None = None,
    cols: int | Sequence[int] | None = None,
    agents: int | Sequence[int] | None = None,
    density: float | str | Sequence[float | str] | None = None,
    shares: Sequence[int] | str | Sequence[Sequence[int] | str] | None = None,
    radius: int | Sequence[int] | None = None,
    start: str | os.PathLike[str] | None = None,
    replicates: int = 10,
    seed: int | None = None,
    jobs: int | None = None,
    out: str | os.PathLike[str] | None = None,
    progress: bool | Callable[[int, int], object] = True,
    as_frame: bool = False,
) -> Tables: ...
