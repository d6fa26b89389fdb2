#!/usr/bin/env bash
# Renders the event list to PNG files so anyone can look at the app without
# running it: docs/screenshot-list.png (phone-sized, 400x760) and
# docs/screenshot-list-wide.png (desktop-sized, 1024x700).
#
#   ./scripts/screenshot.sh [OUTPUT FOLDER]     (default docs/; BUILD_DIR defaults to build/)
#
# The app runs under Xvfb; Xvfb keeps its screen in an XWD file (-fbdir), which
# a few lines of Python turn into PNG. xdotool sets the window's size, since
# there is no window manager to do it.
set -euo pipefail
cd "$(dirname "$0")/.."

out=${1:-docs}
build=${BUILD_DIR:-build}

if [ -z "${VANTELO_SCREENSHOT_UNDER_XVFB:-}" ]; then
  ./scripts/install-deps.sh xdotool python3 fonts-cantarell
  cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
  cmake --build "$build" -j"$(nproc)" --target vantelo

  fbdir=$(mktemp -d)
  trap 'rm -rf "$fbdir"' EXIT
  mkdir -p "$out"
  VANTELO_SCREENSHOT_UNDER_XVFB=$fbdir xvfb-run -a -s "-screen 0 1280x1024x24 -nolisten tcp -fbdir $fbdir" \
    "$0" "$out"
  exit
fi

fbdir=$VANTELO_SCREENSHOT_UNDER_XVFB

# The look of a GNOME session: its font, no animations caught half-way.
export XDG_CONFIG_HOME=$fbdir/config
mkdir -p "$XDG_CONFIG_HOME/gtk-4.0"
printf '[Settings]\ngtk-font-name=Cantarell 11\ngtk-enable-animations=false\n' \
  >"$XDG_CONFIG_HOME/gtk-4.0/settings.ini"
export GSK_RENDERER=cairo GTK_A11Y=none GSETTINGS_BACKEND=memory
export TZ=America/Los_Angeles LC_ALL=en_US.UTF-8 LANG=en_US.UTF-8

"$build/app/vantelo" >"$fbdir/app.log" 2>&1 &
app=$!
trap 'kill "$app" 2>/dev/null || true' EXIT

window=$(timeout 20 xdotool search --sync --onlyvisible --pid "$app" | head -n 1) || true
if [ -z "$window" ]; then
  echo "screenshot.sh: the app showed no window" >&2
  cat "$fbdir/app.log" >&2
  exit 1
fi

# Crops the screen to the window's rectangle and writes it as PNG.
capture() {
  local file=$1 X Y WIDTH HEIGHT SCREEN WINDOW
  eval "$(xdotool getwindowgeometry --shell "$window")"
  python3 - "$fbdir/Xvfb_screen0" "$X" "$Y" "$WIDTH" "$HEIGHT" "$file" <<'PY'
import struct, sys, zlib

source, left, top, width, height, target = sys.argv[1], *map(int, sys.argv[2:6]), sys.argv[6]
data = open(source, "rb").read()
(header_size, _, _, _, screen_w, screen_h, _, byte_order, _, _, _, bpp, stride,
 _, red_mask, green_mask, blue_mask, _, _, ncolors) = struct.unpack(">20I", data[:80])
if bpp != 32:
    sys.exit(f"screenshot.sh: expected a 32-bit screen, got {bpp} bits per pixel")
width, height = min(width, screen_w - left), min(height, screen_h - top)
pixels = header_size + ncolors * 12
order = "<" if byte_order == 0 else ">"
shifts = [(m & -m).bit_length() - 1 for m in (red_mask, green_mask, blue_mask)]
rows = bytearray()
for y in range(top, top + height):
    start = pixels + y * stride + left * 4
    rows.append(0)
    for (value,) in struct.iter_unpack(order + "I", data[start:start + width * 4]):
        rows += bytes((value >> s) & 255 for s in shifts)

def chunk(kind, body):
    return struct.pack(">I", len(body)) + kind + body + struct.pack(">I", zlib.crc32(kind + body))

with open(target, "wb") as f:
    f.write(b"\x89PNG\r\n\x1a\n")
    f.write(chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0)))
    f.write(chunk(b"IDAT", zlib.compress(bytes(rows), 9)))
    f.write(chunk(b"IEND", b""))
PY
  echo "Wrote $file (${WIDTH}x${HEIGHT})"
}

# Gives the app time to lay out and paint at the new size.
shoot() {
  xdotool windowmove "$window" 0 0 windowsize "$window" "$1" "$2"
  sleep 2
  capture "$3"
}

shoot 400 760 "$out/screenshot-list.png"
shoot 1024 700 "$out/screenshot-list-wide.png"
