"""Times the Python module as the README reports it: the interpreter's start, the import, and
vantiro.run(seed=7), the median of 20 runs after the import, each timed inside Python.

    PYTHONPATH=build/python /usr/bin/python3 python/time_run.py
"""
import statistics
import subprocess
import sys
import time

RUNS = 20


def median_ms(measure):
    return statistics.median(measure() for _ in range(RUNS)) * 1000


def interpreter_start():
    start = time.perf_counter()
    subprocess.run([sys.executable, "-c", "pass"], check=True)
    return time.perf_counter() - start


def import_in_fresh_interpreter(module):
    code = f"import time; t = time.perf_counter(); import {module}; print(time.perf_counter() - t)"
    return float(subprocess.run([sys.executable, "-c", code], check=True, capture_output=True, text=True).stdout)


# The script's own folder, first on the path, holds the package's sources without the compiled
# module; the built package comes from PYTHONPATH.
del sys.path[0]
start = time.perf_counter()
import vantiro  # noqa: E402  (timed: the import comes after the clock starts)
imported = time.perf_counter() - start


def one_run():
    start = time.perf_counter()
    vantiro.run(seed=7)
    return time.perf_counter() - start


print(f"vantiro.run(seed=7), median of {RUNS} after the import: {median_ms(one_run):.1f} ms")
print(f"interpreter start to exit ({sys.executable} -c pass), median of {RUNS}: {median_ms(interpreter_start):.1f} ms")
print(f"import vantiro, in this process: {imported * 1000:.1f} ms; median of {RUNS} fresh interpreters: "
      f"{median_ms(lambda: import_in_fresh_interpreter('vantiro')):.1f} ms")
print(f"import numpy (loaded on the first array), median of {RUNS} fresh interpreters: "
      f"{median_ms(lambda: import_in_fresh_interpreter('numpy')):.1f} ms")
