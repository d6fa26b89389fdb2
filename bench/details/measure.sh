#!/usr/bin/env bash
# Memory of the details screen with twenty camera-sized photos in its comments
# (ten JPEG and ten PNG files, 12 megapixels by default) against the same
# screen whose twenty comments have no photo, measured in one process: the
# resident memory that each screen adds while it is open, every row shown
# once, and the process's peak. The first screen of the process, without
# photos, carries GTK's one-time costs (theme, scene files) and is shown
# apart; the two screens compared come after it.
#
#   bench/details/measure.sh [MEGAPIXELS]     (default 12; BUILD_DIR defaults to build/)
#
# It runs under Xvfb in the environment of the screen tests: GSK_RENDERER=cairo,
# GTK_A11Y=none, GSETTINGS_BACKEND=memory.
set -euo pipefail
cd "$(dirname "$0")/../.."

megapixels=${1:-12}
build=${BUILD_DIR:-build}

source bench/lib/measure.sh
measure_under_xvfb details-memory -- "$0" "$@"

export GSK_RENDERER=cairo

out=$(mktemp)
trap 'rm -f "$out"' EXIT
if ! timeout 600 "$build/bench/details/details-memory" --megapixels "$megapixels" >"$out" 2>&1; then
  echo "measure.sh: details-memory failed" >&2
  sed 's/^/  | /' "$out" >&2
  exit 1
fi

awk '
  NF == 2 { v[$1] = $2 }
  END {
    printf "Details screen, twenty comments, 360 x 740 window, every row shown once (photos %s)\n\n", v["photo_size"]
    printf "%-22s %14s %16s\n", "comments", "open (MiB)", "after close (MiB)"
    printf "%-22s %14.1f %16.1f\n", "no photos, first", v["warmup_screen_kib"] / 1024, (v["warmup_rss_after_close_kib"] - v["warmup_rss_before_kib"]) / 1024
    printf "%-22s %14.1f %16.1f\n", "no photos", v["none_screen_kib"] / 1024, (v["none_rss_after_close_kib"] - v["none_rss_before_kib"]) / 1024
    printf "%-22s %14.1f %16.1f\n", "twenty photos", v["photos_screen_kib"] / 1024, (v["photos_rss_after_close_kib"] - v["photos_rss_before_kib"]) / 1024
    printf "\nthe twenty photos cost %.1f MiB (%.1f MiB each); process peak %.1f MiB\n",
      (v["photos_screen_kib"] - v["none_screen_kib"]) / 1024,
      (v["photos_screen_kib"] - v["none_screen_kib"]) / 1024 / 20, v["peak_rss_kib"] / 1024
  }' "$out"
