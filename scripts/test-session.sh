#!/usr/bin/env bash
# Runs a command the way the tests need it: a private X display (Xvfb), a private D-Bus session
# with an unlocked gnome-keyring as Secret Service, and data folders of its own so that nothing
# of the user's is read or touched.
set -euo pipefail

if [ "${MIRELO_TEST_SESSION:-}" != "inside" ]; then
    sandbox=$(mktemp -d /tmp/mirelo-test-session.XXXXXX)
    trap 'rm -rf "$sandbox"' EXIT
    mkdir -p "$sandbox/data" "$sandbox/cache" "$sandbox/config" "$sandbox/runtime"
    chmod 700 "$sandbox/runtime"
    export XDG_DATA_HOME="$sandbox/data" XDG_CACHE_HOME="$sandbox/cache"
    export XDG_CONFIG_HOME="$sandbox/config" XDG_RUNTIME_DIR="$sandbox/runtime"
    export MIRELO_TEST_SESSION=inside
    status=0
    xvfb-run --auto-servernum --server-args="-screen 0 1920x1080x24" \
        dbus-run-session -- "${BASH_SOURCE[0]}" "$@" || status=$?
    exit "$status"
fi

# Inside the D-Bus session: a login keyring without a password (stored unencrypted in the
# sandbox), set as the default collection, so that the Secret Service never asks for anything.
mkdir -p "$XDG_DATA_HOME/keyrings"
printf '[keyring]\ndisplay-name=login\nctime=0\nmtime=0\nlock-on-idle=false\nlock-after=false\n' \
    >"$XDG_DATA_HOME/keyrings/login.keyring"
printf 'login' >"$XDG_DATA_HOME/keyrings/default"
gnome-keyring-daemon --start --components=secrets >/dev/null
exec "$@"
