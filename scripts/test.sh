#!/usr/bin/env bash
# Installs, builds and runs every test, then the Windows-only code under Wine
# (scripts/check-windows.sh, when the cross compiler and Wine are installed). Extra arguments go
# to ctest (for example -L unit), and then only ctest runs.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
"$root/scripts/build.sh"
status=0
"$root/scripts/test-session.sh" \
    ctest --test-dir "$root/build" --output-on-failure --parallel "$(nproc)" "$@" || status=$?
# With a filter given to ctest, only what it selects runs.
if [ "$#" -eq 0 ]; then
    "$root/scripts/check-windows.sh" || status=$?
fi
exit "$status"
