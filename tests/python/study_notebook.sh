#!/usr/bin/env bash
# Executes docs/study.ipynb as a reader would, through Debian's jupyter-nbconvert and its Python
# kernel. Where they are missing it is skipped (status 77) with a message, except in CI
# (CI=true), which must run it.
# Usage: study_notebook.sh NOTEBOOK OUTPUT_FOLDER PYTHON
set -euo pipefail
notebook=$1 out=$2 python=$3

missing=""
command -v jupyter-nbconvert >/dev/null || missing="jupyter-nbconvert"
"$python" -c "import ipykernel" 2>/dev/null || missing="${missing:+$missing and }python3-ipykernel"
if [ -n "$missing" ]; then
    if [ "${CI:-}" = "true" ]; then
        echo "study notebook: $missing missing, and CI must run the notebook (scripts/install-deps installs it)"
        exit 1
    fi
    echo "study notebook skipped: $missing missing (scripts/install-deps installs it)"
    exit 77
fi
mkdir -p "$out"
jupyter-nbconvert --to notebook --execute --ExecutePreprocessor.timeout=300 \
    --output-dir "$out" --output study "$notebook"
echo "executed the study notebook"
