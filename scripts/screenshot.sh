#!/usr/bin/env bash
# Renders the app's screens to PNG files so anyone can look at the app
# without running it. Each screen shows its sample state, brought up as a
# person gets there (tools/screen-host); the map runs against the loopback
# campus map service, which the host serves itself, and its generated tiles,
# with a tile cache of its own, so nothing reaches beyond this machine.
#
#   ./scripts/screenshot.sh [OUTPUT FOLDER]           the gallery (default docs/)
#   ./scripts/screenshot.sh --review OUTPUT FOLDER    every screen at 360 and 1280
#                                                     pixels wide, each plain, with
#                                                     large text and in dark style
#
# BUILD_DIR defaults to build/. The screens run under Xvfb; Xvfb keeps its
# screen in an XWD file (-fbdir), which a few lines of Python turn into PNG.
set -euo pipefail
cd "$(dirname "$0")/.."

set_name=gallery
if [ "${1:-}" = "--review" ]; then
  set_name=review
  shift
  [ -n "${1:-}" ] || { echo "usage: $0 --review OUTPUT FOLDER" >&2; exit 2; }
fi
out=${1:-docs}
build=${BUILD_DIR:-build}

if [ -z "${VANTELO_SCREENSHOT_UNDER_XVFB:-}" ]; then
  ./scripts/install-deps.sh xdotool python3 fonts-cantarell gsettings-desktop-schemas xsettingsd optipng
  cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
  cmake --build "$build" -j"$(nproc)" --target vantelo-screen-host

  fbdir=$(mktemp -d)
  trap 'rm -rf "$fbdir"' EXIT
  mkdir -p "$out"
  VANTELO_SCREENSHOT_UNDER_XVFB=$fbdir VANTELO_SCREENSHOT_SET=$set_name \
    xvfb-run -a -s "-screen 0 1280x1024x24 -nolisten tcp -fbdir $fbdir" "$0" "$out"
  exit
fi

fbdir=$VANTELO_SCREENSHOT_UNDER_XVFB
host=$build/tools/screen-host/vantelo-screen-host

export GSK_RENDERER=cairo GTK_A11Y=none ADW_DISABLE_PORTAL=1
export TZ=America/Los_Angeles LC_ALL=en_US.UTF-8 LANG=en_US.UTF-8
# Map tiles are cached here, not in the user's cache.
export XDG_CACHE_HOME=$fbdir/cache

screen_host=""
xsettings=""
stop_all() {
  [ -z "$screen_host" ] || kill "$screen_host" 2>/dev/null || true
  [ -z "$xsettings" ] || kill "$xsettings" 2>/dev/null || true
  wait 2>/dev/null || true
}
trap stop_all EXIT

# --- The desktop's settings, per picture ----------------------------------------
# The look of a GNOME session: its font and window buttons, no animations
# caught half-way. "large" is the Large Text setting (text scale 1.5), which
# reaches GTK on X11 only as the desktop's XSETTINGS, so an XSETTINGS daemon
# gives it; "dark" is the dark style that a person chooses in the desktop's
# settings, which libadwaita reads from GSettings; "buttons" GTK's own window
# buttons (minimise, maximise, close), as a desktop without settings for them
# gives.
settings_for() {
  local dir=$fbdir/config-${1:-plain}
  dir=${dir// /-}
  if [ ! -d "$dir" ]; then
    mkdir -p "$dir/gtk-4.0" "$dir/glib-2.0/settings"
    {
      printf '[Settings]\ngtk-font-name=Cantarell 11\ngtk-enable-animations=false\n'
      if [[ " $1 " != *" buttons "* ]]; then printf 'gtk-decoration-layout=appmenu:close\n'; fi
    } >"$dir/gtk-4.0/settings.ini"
    {
      printf '[org/gnome/desktop/interface]\n'
      if [[ " $1 " == *" dark "* ]]; then printf "color-scheme='prefer-dark'\n"; fi
    } >"$dir/glib-2.0/settings/keyfile"
    # 96 dpi times 1.5, in 1024ths of a dot per inch.
    if [[ " $1 " == *" large "* ]]; then printf 'Xft/DPI 147456\n' >"$dir/xsettingsd.conf"; fi
  fi
  echo "$dir"
}

# Serves the settings' XSETTINGS, if they have any, until stop_xsettings.
start_xsettings() {
  [ -f "$1/xsettingsd.conf" ] || return 0
  local log=$fbdir/xsettingsd.log
  : >"$log"
  xsettingsd -c "$1/xsettingsd.conf" 2>"$log" &
  xsettings=$!
  for _ in $(seq 100); do
    grep -q 'Took ownership' "$log" && return 0
    sleep 0.05
  done
  echo "screenshot.sh: xsettingsd did not start" >&2
  cat "$log" >&2
  exit 1
}

stop_xsettings() {
  [ -n "$xsettings" ] || return 0
  kill "$xsettings" 2>/dev/null || true
  wait "$xsettings" 2>/dev/null || true
  xsettings=""
}

# --- Pictures ----------------------------------------------------------------------
# Crops the screen to the window's rectangle and writes it as PNG.
capture() {
  local window=$1 file=$2 X Y WIDTH HEIGHT SCREEN WINDOW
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

# shoot SCREEN WIDTHxHEIGHT FILE [SETTINGS...]: brings the screen up in a
# window of that size, waits until it has settled, and takes its picture.
shoot() {
  local screen=$1 size=$2 file=$3
  shift 3
  local log=$fbdir/screen-host.log ready=$fbdir/screen-host.out window="" settings
  settings=$(settings_for "$*")
  start_xsettings "$settings"
  : >"$ready"
  XDG_CONFIG_HOME=$settings GSETTINGS_BACKEND=keyfile \
    "$host" "$screen" --size "$size" --campus-map-service >"$ready" 2>"$log" &
  screen_host=$!
  for _ in $(seq 400); do
    grep -q '^ready$' "$ready" && break
    kill -0 "$screen_host" 2>/dev/null || break
    sleep 0.1
  done
  if grep -q '^ready$' "$ready"; then
    window=$(xdotool search --onlyvisible --pid "$screen_host" | head -n 1) || true
  fi
  if [ -z "$window" ]; then
    echo "screenshot.sh: $screen did not come up" >&2
    cat "$log" >&2
    exit 1
  fi
  capture "$window" "$file"
  kill "$screen_host"
  wait "$screen_host" 2>/dev/null || true
  screen_host=""
  stop_xsettings
}

# The pointer rests off every window: where Xvfb puts it, in the middle of
# the screen, it would hover over a desktop-sized window and show a tooltip.
xdotool mousemove 1279 1023

phone=400x760
screens=(EventList EventDetail Filter CheckIn AddNewEvent Map RouteMap Directions)
if [ "${VANTELO_SCREENSHOT_SET:-gallery}" = review ]; then
  for screen in "${screens[@]}"; do
    for size in 360x760 1280x800; do
      width=${size%x*}
      shoot "$screen" "$size" "$out/$screen-$width.png" buttons
      shoot "$screen" "$size" "$out/$screen-$width-large.png" buttons large
      shoot "$screen" "$size" "$out/$screen-$width-dark.png" buttons dark
    done
  done
  exit
fi

shoot EventList "$phone" "$out/screenshot-list.png"
shoot EventList 1024x700 "$out/screenshot-list-wide.png"
shoot EventDetail "$phone" "$out/screenshot-details.png"
shoot Filter "$phone" "$out/screenshot-filter.png"
shoot CheckIn "$phone" "$out/screenshot-check-in.png"
shoot AddNewEvent "$phone" "$out/screenshot-new-event.png"
shoot Map "$phone" "$out/screenshot-map.png"
shoot RouteMap "$phone" "$out/screenshot-route.png"
shoot Directions "$phone" "$out/screenshot-directions.png"
shoot EventDetail "$phone" "$out/screenshot-details-dark.png" dark

# Smaller files, the same pixels.
if command -v optipng >/dev/null; then
  optipng -quiet -o2 "$out"/screenshot-*.png
fi
