#!/usr/bin/env bash
# Installs, builds and starts Mirelo. Arguments are handed to the application.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
"$root/scripts/build.sh"
# From the repository root, where scripts/prepare-hd-tools.sh places yt-dlp and deno.
cd "$root"

# Where Mirelo finds both tools: the repository's tool folder, the one in the user's data folder,
# or the PATH.
has_hd_tools() {
  local folder
  for folder in "$root/assets/windows_hd" "${XDG_DATA_HOME:-$HOME/.local/share}/Mirelo/assets/windows_hd"; do
    [ -x "$folder/yt-dlp" ] && [ -x "$folder/deno" ] && return 0
  done
  command -v yt-dlp >/dev/null && command -v deno >/dev/null
}
# HD needs yt-dlp and deno: placed on the first run when the network allows; otherwise Mirelo
# starts all the same, in 360p.
if ! has_hd_tools && ! "$root/scripts/prepare-hd-tools.sh" >/dev/null 2>&1; then
  echo "Mirelo démarre sans HD (yt-dlp et deno n'ont pas pu être téléchargés) : lance scripts/prepare-hd-tools.sh quand le réseau le permet." >&2
fi
exec "$root/build/src/runner/mirelo" "$@"
