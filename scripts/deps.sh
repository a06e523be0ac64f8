#!/usr/bin/env bash
# Installs every Debian package that building, running and testing Mirelo needs.
set -euo pipefail

packages=(
  # toolchain
  build-essential cmake ninja-build pkg-config clang
  # Qt 6 and the QML modules the screens import
  qt6-base-dev qt6-base-dev-tools qt6-declarative-dev qt6-declarative-private-dev qt6-qpa-plugins
  qml6-module-qtquick qml6-module-qtquick-controls qml6-module-qtquick-templates
  qml6-module-qtquick-layouts qml6-module-qtquick-window qml6-module-qtqml-workerscript
  qml6-module-qtquick-shapes
  # the file dialogs (the desktop's own where it offers one, Qt Quick's otherwise)
  qml6-module-qtquick-dialogs qml6-module-qt-labs-folderlistmodel
  # libraries
  qcoro-qt6-dev libmpv-dev qtkeychain-qt6-dev nlohmann-json3-dev libsimdjson-dev libsqlite3-dev
  libcurl4-openssl-dev
  # QtKeychain loads libsecret when it runs; mirelo-cli opens the browser with xdg-open
  libsecret-1-0 xdg-utils
  # fonts: text and the Material icon font
  fonts-dejavu-core fonts-material-design-icons-iconfont
  # tests: display, software OpenGL, D-Bus session with the Secret Service, media
  libgtest-dev libgmock-dev libbenchmark-dev
  xvfb xauth libgl1-mesa-dri dbus dbus-x11 gnome-keyring libsecret-tools ffmpeg
  # benchmarks
  hyperfine time nginx-light curl
  # bench/startup looks at the first frame with xwd
  x11-apps
  # checks (scripts/check-format.sh): C++ layout and QML lint
  clang-format qt6-declarative-dev-tools qml6-module-qtqml
  # the real window driven and looked at from outside (tests/ui/*_process_test.cpp)
  xdotool x11-utils
  # installation and the .deb (scripts/package.sh): desktop entry and AppStream checks, CPack's
  # dependency finder, the package's own check
  desktop-file-utils appstream dpkg-dev file lintian
  # the Windows-only code built with mingw-w64 and run under Wine (scripts/check-windows.sh)
  g++-mingw-w64-x86-64-win32 binutils-mingw-w64-x86-64 wine wine64
)

sudo_cmd=()
if [ "$(id -u)" -ne 0 ]; then sudo_cmd=(sudo); fi

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ "${#missing[@]}" -gt 0 ]; then
  "${sudo_cmd[@]}" apt-get update -qq
  DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
