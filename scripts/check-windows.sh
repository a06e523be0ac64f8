#!/usr/bin/env bash
# Builds the Windows-only code of the mirelo executable (src/runner/win32: the entry point, the
# console, COM, the arguments in UTF-8, the window's placement and title bar, and the resources)
# with Debian's mingw-w64 cross compiler, and runs its tests (tests/windows) under Wine in a
# prefix of its own that is thrown away afterwards. Needs g++-mingw-w64-x86-64-win32 and wine
# (scripts/deps.sh installs them); without them it says so and exits 0.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cxx=x86_64-w64-mingw32-g++-win32
windres=x86_64-w64-mingw32-windres
for tool in "$cxx" "$windres" wine; do
  if ! command -v "$tool" >/dev/null; then
    echo "check-windows: $tool absent, the Windows code is not checked (scripts/deps.sh installs it)"
    exit 0
  fi
done

work=$(mktemp -d /tmp/mirelo-check-windows.XXXXXX)
export WINEPREFIX=$work/prefix WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=" WINEARCH=win64
cleanup() {
  wineserver -k 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

runner=$root/src/runner/win32
compile=("$cxx")
if command -v ccache >/dev/null; then compile=(ccache "$cxx"); fi
flags=(-std=c++20 -O1 -Wall -Wextra -Werror -DUNICODE -D_UNICODE -D_WIN32_WINNT=0x0A00
       -DWINVER=0x0A00 -I"$runner" -I"$root/src/app")
libraries=(-static -lshell32 -ldwmapi -lshcore -lcomctl32 -lole32 -luser32 -ladvapi32)
runner_objects=()
for source in utf8_arguments console com_apartment window_placement title_bar_theme; do
  runner_objects+=("$work/$source.o")
done

echo "check-windows: building with $cxx"
# One object per source, compiled side by side (and kept by ccache from one run to the next).
pids=()
for object in "${runner_objects[@]}"; do
  source=$(basename "$object" .o)
  "${compile[@]}" "${flags[@]}" -c "$runner/$source.cpp" -o "$object" & pids+=($!)
done
"${compile[@]}" "${flags[@]}" -c "$runner/windows_main.cpp" -o "$work/windows_main.o" & pids+=($!)
"${compile[@]}" "${flags[@]}" -c "$root/tests/windows/stub_application.cpp" \
  -o "$work/stub_application.o" & pids+=($!)
"${compile[@]}" "${flags[@]}" -municode -c "$root/tests/windows/runner_win32_test.cpp" \
  -o "$work/runner_win32_test.o" & pids+=($!)
"$windres" -I"$runner" -I"$root/packaging/icons" "$runner/mirelo.rc" -O coff -o "$work/mirelo.res" &
pids+=($!)
for pid in "${pids[@]}"; do wait "$pid"; done
# The real entry point and resources over a stand-in application, as a GUI program like mirelo.exe.
"$cxx" -mwindows "$work/windows_main.o" "$work/stub_application.o" "${runner_objects[@]}" \
  "$work/mirelo.res" "${libraries[@]}" -o "$work/mirelo.exe"
"$cxx" -municode "$work/runner_win32_test.o" "${runner_objects[@]}" "${libraries[@]}" -lversion \
  -o "$work/runner_win32_test.exe"

echo "check-windows: running under $(wine --version)"
# Windows are made without a display: Wine's null graphics driver, chosen when the prefix's
# desktop starts, so after the prefix is made and its server has ended.
timeout 120 wineboot --init >/dev/null 2>&1
timeout 60 wine reg add 'HKCU\Software\Wine\Drivers' /v Graphics /d null /f >/dev/null
wineserver -k
wineserver -w
cd "$work"
timeout 120 wine runner_win32_test.exe 'Z:'"${work//\//\\}"'\mirelo.exe'
