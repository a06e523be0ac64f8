#!/usr/bin/env bash
# Checks that every C++ file of src/, tests/ and bench/ is laid out as .clang-format says and that
# the QML of src/ passes qmllint (settings in .qmllint.ini). Run it after a build: qmllint reads
# the types of the Mirelo module from the build folder (build/ unless given).
# Fix the layout with: clang-format -i FILE...
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=$(cd "${1:-$root/build}" && pwd)
cd "$root"
status=0

echo "clang-format: C++ of src/, tests/, bench/"
find src tests bench -type f \( -name '*.cpp' -o -name '*.h' \) -print0 | sort -z |
    xargs -0 clang-format --dry-run --Werror || status=1

echo "qmllint: QML of src/"
qmllint=$(command -v qmllint6 || echo /usr/lib/qt6/bin/qmllint)
if [ ! -f "$build/qml/Mirelo/qmldir" ]; then
    echo "no Mirelo module in $build/qml: build first (scripts/build.sh)" >&2
    exit 1
fi
# The module's qmldir does not say that its C++ types use QtQuick's (colours, items); the linter
# needs it to know their types. Added here only, in a copy.
imports=$(mktemp -d)
trap 'rm -rf "$imports"' EXIT
cp -r "$build/qml/Mirelo" "$imports/"
sed -i '/^typeinfo /a depends QtQuick' "$imports/Mirelo/qmldir"
find src -type f -name '*.qml' -print0 | sort -z | xargs -0 "$qmllint" -I "$imports" || status=1

exit "$status"
