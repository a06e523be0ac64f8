#!/usr/bin/env bash
# Builds Mirelo and makes its Debian package (build/package/mirelo_VERSION_ARCH.deb) with CPack:
# the executables, the private libraries, the menu entry, the icons and the AppStream metadata,
# stripped. Install it with: sudo apt install ./build/package/mirelo_*.deb
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
"$root/scripts/build.sh"
cpack --config "$root/build/CPackConfig.cmake" -B "$root/build/package" >/dev/null
ls "$root"/build/package/mirelo_*.deb
