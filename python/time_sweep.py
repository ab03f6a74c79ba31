"""Times vantiro.sweep against vantiro-sweep on the same command, as the README reports it:
each into a fresh folder, alternating, the median of ROUNDS of each, in wall time and in
processor time (user and system, every thread), which other work on a shared machine disturbs
less. vantiro-sweep is timed as a user starts it (the whole process); vantiro.sweep as a call,
after the import.

    PYTHONPATH=build/python /usr/bin/python3 python/time_sweep.py build/cli/vantiro-sweep [ROUNDS]
"""
import os
import statistics
import subprocess
import sys
import tempfile
import time

# The script's own folder, first on the path, holds the package's sources without the compiled
# module; the built package comes from PYTHONPATH.
del sys.path[0]
import vantiro  # noqa: E402

program = sys.argv[1]
rounds = int(sys.argv[2]) if len(sys.argv) > 2 else 3
OPTIONS = ["--groups=2,3,4", "--search=3,6,9", "--replicates=5", "--seed=1"]
KEYWORDS = dict(groups=[2, 3, 4], search=[3, 6, 9], replicates=5, seed=1)


def timed(work, children):
    """Wall and processor seconds of work(): of this process's children, or of this process."""
    def processor():
        t = os.times()
        return t.children_user + t.children_system if children else t.user + t.system
    wall, cpu = time.perf_counter(), processor()
    work()
    return time.perf_counter() - wall, processor() - cpu


program_times, call_times = [], []
for _ in range(rounds):
    with tempfile.TemporaryDirectory() as folder:
        program_times.append(timed(lambda: subprocess.run([program, *OPTIONS, f"--out={folder}/out"], check=True), True))
    with tempfile.TemporaryDirectory() as folder:
        call_times.append(timed(lambda: vantiro.sweep(**KEYWORDS, out=f"{folder}/out", progress=False), False))


def report(name, times):
    wall, cpu = (statistics.median(t[i] for t in times) for i in (0, 1))
    print(f"{name}: wall {wall * 1000:.0f} ms ({', '.join(f'{t[0] * 1000:.0f}' for t in times)}), "
          f"processor {cpu * 1000:.0f} ms ({', '.join(f'{t[1] * 1000:.0f}' for t in times)})")
    return wall, cpu


program_wall, program_cpu = report(f"vantiro-sweep {' '.join(OPTIONS)}", program_times)
call_wall, call_cpu = report(f"vantiro.sweep(**{KEYWORDS})", call_times)
print(f"vantiro.sweep / vantiro-sweep: wall {call_wall / program_wall:.2f}, processor {call_cpu / program_cpu:.2f}")
