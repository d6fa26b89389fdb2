# Sourced by the bench/*/measure.sh scripts, from the repository's top folder
# with $build set: each builds its programs, then runs again under an Xvfb
# server of its own, in the environment of the screen tests.

# The Xvfb server's screen.
measure_screen=1280x1024x24

# measure_under_xvfb [--packages "PACKAGE..."] TARGET... -- "$0" "$@"
#
# Outside Xvfb: installs the build's packages (and PACKAGE...), builds the
# targets in $build and runs the script again with its arguments under Xvfb;
# it does not return. Under Xvfb: sets the environment that every figure is
# taken in (no accessibility bus, settings in memory, a fixed time zone and
# locale) and returns. The renderer is each script's own choice.
measure_under_xvfb() {
  local packages=() targets=()
  if [ "$1" = --packages ]; then
    read -ra packages <<<"$2"
    shift 2
  fi
  while [ "$1" != -- ]; do
    targets+=("$1")
    shift
  done
  shift
  if [ -z "${VANTELO_MEASURE_UNDER_XVFB:-}" ]; then
    ./scripts/install-deps.sh "${packages[@]}"
    if [ ! -d "$build" ]; then
      echo "measure.sh: no build in $build/; build first (./scripts/test.sh or ./scripts/run.sh)" >&2
      exit 1
    fi
    local log="$build/measure-${targets[0]}-build.log"
    if ! cmake --build "$build" -j"$(nproc)" --target "${targets[@]}" >"$log" 2>&1; then
      cat "$log" >&2
      exit 1
    fi
    VANTELO_MEASURE_UNDER_XVFB=1 exec xvfb-run -a -s "-screen 0 $measure_screen -nolisten tcp" "$@"
  fi
  export GTK_A11Y=none GSETTINGS_BACKEND=memory
  export TZ=America/Los_Angeles LC_ALL=en_US.UTF-8 LANG=en_US.UTF-8
}
