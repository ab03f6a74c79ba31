#!/usr/bin/env bash
# The package as a user installs it: a wheel built with pip from the source folder, installed
# into a fresh virtual environment that sees Debian's packages, where the README's Python
# example then runs, away from the build tree. The wheel takes its compiled module from the
# build tree given, so that nothing else is built again.
# Arguments: the source folder, the build tree, the interpreter.
set -euo pipefail
source_dir=$1 build_dir=$2 python=$3
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

cd "$source_dir"
VANTIRO_CMAKE_BUILD="$build_dir" "$python" -m pip wheel --no-build-isolation --no-deps --no-index --quiet \
    --wheel-dir "$work/wheels" .
"$python" -m venv --system-site-packages "$work/venv"
"$work/venv/bin/python" -m pip install --no-deps --no-index --quiet "$work"/wheels/vantiro-*.whl

# The first Python listing of the README's Python section.
"$python" - "$source_dir/README.md" >"$work/example.py" <<'PYTHON'
import re, sys
section = open(sys.argv[1]).read().split("\n## Python\n", 1)[1]
print(re.search(r"```python\n(.*?)```", section, re.S).group(1))
PYTHON
cd "$work"
unset PYTHONPATH
venv/bin/python example.py >/dev/null
venv/bin/python -c 'import vantiro; print(vantiro.__file__)' | grep -q "^$work/venv/"
# The sweep's Python half comes with the wheel too.
venv/bin/python -c 'import vantiro; assert len(vantiro.sweep(size=21, radius=5, rounds=2, replicates=2, seed=1, progress=False).runs) == 2'
echo "installed from the wheel and ran the README's example"
