#!/usr/bin/env bash
# Runs a command and passes only when it exits with exactly the expected status.
expected=$1
shift
"$@"
status=$?
echo "exit status $status"
[ "$status" -eq "$expected" ]
