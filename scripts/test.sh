#!/usr/bin/env bash
# Installs, builds and runs every test. Extra arguments go to ctest (for example -L unit).
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
"$root/scripts/build.sh"
exec "$root/scripts/test-session.sh" \
    ctest --test-dir "$root/build" --output-on-failure --parallel "$(nproc)" "$@"
