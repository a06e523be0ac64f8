#!/usr/bin/env bash
# Draws the application icon's PNG sizes (hicolor theme) and the Windows icon file from
# packaging/icons/mirelo.svg. Run it after changing the drawing and commit what it writes.
# Needs rsvg-convert (librsvg2-bin) and python3.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
icons=$root/packaging/icons

for size in 16 24 32 48 64 128 256 512; do
  mkdir -p "$icons/hicolor/${size}x${size}"
  rsvg-convert -w "$size" -h "$size" "$icons/mirelo.svg" -o "$icons/hicolor/${size}x${size}/mirelo.png"
done

# A .ico whose images are PNG files (read by Windows from Vista on): a 6-byte header, one
# 16-byte entry per image, then the images.
python3 - "$icons" <<'PYTHON'
import struct, sys
icons = sys.argv[1]
sizes = [16, 24, 32, 48, 64, 256]
images = [open(f"{icons}/hicolor/{s}x{s}/mirelo.png", "rb").read() for s in sizes]
offset = 6 + 16 * len(sizes)
out = struct.pack("<HHH", 0, 1, len(sizes))
for size, image in zip(sizes, images):
    side = 0 if size == 256 else size
    out += struct.pack("<BBBBHHII", side, side, 0, 0, 1, 32, len(image), offset)
    offset += len(image)
with open(f"{icons}/mirelo.ico", "wb") as ico:
    ico.write(out + b"".join(images))
PYTHON
echo "Icônes écrites dans $icons"
