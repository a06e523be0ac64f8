#!/usr/bin/env bash
# Installs, builds and starts Mirelo. Arguments are handed to the application.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
"$root/scripts/build.sh"
# From the repository root, where scripts/prepare-hd-tools.sh places yt-dlp and deno.
cd "$root"
exec "$root/build/src/runner/mirelo" "$@"
