#!/usr/bin/env bash
# Places yt-dlp and deno in a tool folder Mirelo looks in: from a checkout, assets/windows_hd
# under the repository root (scripts/run.sh starts Mirelo from there); installed (as
# /usr/share/mirelo/prepare-hd-tools.sh), assets/windows_hd in the user's data folder
# (~/.local/share/Mirelo). Another folder can be given as argument. Needs curl (yt-dlp's release
# on GitHub) and npm (deno's binary package). Without a tool folder, Mirelo uses the yt-dlp and
# deno found on the PATH.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
if [ -f "$root/CMakeLists.txt" ]; then
  destination=${1:-$root/assets/windows_hd}
else
  destination=${1:-${XDG_DATA_HOME:-$HOME/.local/share}/Mirelo/assets/windows_hd}
fi

for tool in curl npm tar; do
  if ! command -v "$tool" >/dev/null; then
    echo "$tool est nécessaire : sudo apt-get install $tool" >&2
    exit 1
  fi
done
case "$(uname -m)" in
  x86_64) deno_package=@deno/linux-x64-glibc ;;
  aarch64) deno_package=@deno/linux-arm64-glibc ;;
  *) echo "Processeur non pris en charge par deno : $(uname -m)" >&2; exit 1 ;;
esac

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$destination"

echo "Téléchargement de yt-dlp…"
if ! curl -fsSL --retry 2 --connect-timeout 15 -o "$work/yt-dlp" \
    https://github.com/yt-dlp/yt-dlp/releases/latest/download/yt-dlp_linux; then
  echo "yt-dlp n'a pas pu être téléchargé depuis github.com." >&2
  exit 1
fi
install -m 755 "$work/yt-dlp" "$destination/yt-dlp"

echo "Téléchargement de deno ($deno_package)…"
archive=$(cd "$work" && npm pack --silent "$deno_package" | tail -n 1)
tar -xzf "$work/$archive" -C "$work"
install -m 755 "$work/package/deno" "$destination/deno"

echo "yt-dlp $("$destination/yt-dlp" --version) et $("$destination/deno" --version | head -n 1) prêts dans $destination"
