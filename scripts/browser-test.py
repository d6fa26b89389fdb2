#!/usr/bin/python3
"""Uses the app in a web browser, as a person with a mouse would, and checks
from the screen that each click takes effect.

    scripts/browser-test.py --app build/app/vantelo [--size 400x760] [--screens DIR]

Starts GTK's Broadway server (gtk4-broadwayd) on a free loopback port, the app
on it, and headless Chromium driven through chromium-driver (Debian's chromium,
chromium-driver, python3-selenium and python3-pil; scripts/install-deps.sh
installs them) with a new empty profile and no network. Each step clicks at a
place found on the screen and waits until a screenshot shows the click's
effect. The steps run twice, each time on a new app: with the pointer on the
page's elements as usual, then on whole windows (see WHOLE_WINDOW_TARGETS),
where only the app itself can keep its clicks working. Everything it started
is ended when it stops, whether it passes, fails, runs out of time or is
interrupted. Exits 0 when every step passed.

A later screen adds its steps as one more function like `list_screen_steps`,
finding its widgets by their colours and places on the screenshot.
"""

import argparse
import ctypes
import io
import os
import shutil
import signal
import socket
import subprocess
import sys
import tempfile
import time

CHROMIUM = "/usr/bin/chromium"
CHROMEDRIVER = "/usr/bin/chromedriver"
BROADWAYD = "gtk4-broadwayd"

# The whole run, start-up included; below the CTest time-out, so that the
# clean-up always runs.
TIME_BUDGET_SECONDS = 150
# One step's effect.
STEP_SECONDS = 15.0

try:
    from PIL import Image, ImageChops, ImageStat
    from selenium import webdriver
    from selenium.common.exceptions import WebDriverException
    from selenium.webdriver.chrome.service import Service
    from selenium.webdriver.common.actions.action_builder import ActionBuilder
    from selenium.webdriver.common.actions.mouse_button import MouseButton
except ImportError as missing:
    sys.exit(f"browser-test: {missing}; run scripts/install-deps.sh (python3-selenium, python3-pil)")


class StepFailed(Exception):
    pass


class OutOfTime(Exception):
    pass


# ---------------------------------------------------------------------------
# Processes: each child dies with this script; whatever Chromium leaves behind
# comes back to this script (it is a subreaper) and is ended at the clean-up.

_libc = ctypes.CDLL(None, use_errno=True)
PR_SET_PDEATHSIG = 1
PR_SET_CHILD_SUBREAPER = 36


def _die_with_parent():
    _libc.prctl(PR_SET_PDEATHSIG, signal.SIGKILL)


def _descendants(root_pid):
    children = {}
    for entry in os.listdir("/proc"):
        if not entry.isdigit():
            continue
        try:
            with open(f"/proc/{entry}/stat") as stat:
                # The parent is the second field after the command's closing parenthesis.
                parent = int(stat.read().rsplit(")", 1)[1].split()[1])
        except (OSError, IndexError, ValueError):
            continue
        children.setdefault(parent, []).append(int(entry))
    found, pending = [], [root_pid]
    while pending:
        for child in children.get(pending.pop(), []):
            found.append(child)
            pending.append(child)
    return found


def end_all_descendants():
    for sig, grace in ((signal.SIGTERM, 3.0), (signal.SIGKILL, 2.0)):
        pids = _descendants(os.getpid())
        if not pids:
            break
        for pid in pids:
            try:
                os.kill(pid, sig)
            except ProcessLookupError:
                pass
        deadline = time.monotonic() + grace
        while time.monotonic() < deadline and _descendants(os.getpid()):
            _reap()
            time.sleep(0.05)
    _reap()


def _reap():
    while True:
        try:
            pid, _ = os.waitpid(-1, os.WNOHANG)
        except ChildProcessError:
            return
        if pid == 0:
            return


def free_loopback_port():
    with socket.socket() as probe:
        probe.bind(("127.0.0.1", 0))
        return probe.getsockname()[1]


def wait_for_port(port, process, seconds):
    deadline = time.monotonic() + seconds
    while time.monotonic() < deadline:
        if process.poll() is not None:
            return False
        try:
            with socket.create_connection(("127.0.0.1", port), timeout=0.5):
                return True
        except OSError:
            time.sleep(0.1)
    return False


# ---------------------------------------------------------------------------
# What the screen shows.


def luma(color):
    r, g, b = color[:3]
    return (299 * r + 587 * g + 114 * b) // 1000


def close(a, b, tolerance=12):
    return all(abs(x - y) <= tolerance for x, y in zip(a[:3], b[:3]))


class Screen:
    """One screenshot of the page, with ways to find things on it."""

    def __init__(self, png):
        self.image = Image.open(io.BytesIO(png)).convert("RGB")
        self.width, self.height = self.image.size
        self._pixels = self.image.load()
        self.png = png

    def color(self, x, y):
        return self._pixels[x, y]

    def run_down(self, x, y, keep):
        """The first y from `y` down where `keep(color)` no longer holds."""
        while y < self.height and keep(self.color(x, y)):
            y += 1
        return y

    def run_up(self, x, y, keep):
        """The topmost y of the run upwards from `y` where `keep(color)` holds."""
        while y > 0 and keep(self.color(x, y - 1)):
            y -= 1
        return y

    def first_across(self, y, xs, found):
        for x in xs:
            if found(self.color(x, y)):
                return x
        return None

    def contrast(self, box):
        """How much the region varies (standard deviation of its brightness)."""
        return ImageStat.Stat(self.image.crop(box).convert("L")).stddev[0]

    def difference(self, other, box):
        """Mean difference per channel of the region on two screens."""
        diff = ImageChops.difference(self.image.crop(box), other.image.crop(box))
        return sum(ImageStat.Stat(diff).mean) / 3

    def bands(self, box, ink):
        """Horizontal bands of the region holding `ink` pixels (lines of
        text, for instance), top to bottom, each (left, top, right, bottom)."""
        left, top, right, bottom = box
        found, current = [], None
        for y in range(top, bottom):
            xs = [x for x in range(left, right, 2) if ink(self.color(x, y))]
            if xs:
                if current and y - current[3] <= 2:
                    current = (min(current[0], xs[0]), current[1], max(current[2], xs[-1] + 1), y + 1)
                else:
                    if current:
                        found.append(current)
                    current = (xs[0], y, xs[-1] + 1, y + 1)
        if current:
            found.append(current)
        return found


def centre(band):
    left, top, right, bottom = band
    return (left + right) // 2, (top + bottom) // 2


# ---------------------------------------------------------------------------
# The app served over Broadway, in headless Chromium.


# The page draws each window as a tree of elements (boxes, pictures of text
# and images), and tells GTK that the pointer left and entered the window
# whenever it crosses from one element to another; GTK drops a pointer grab
# then. A window drawn as one picture (a dialog with rounded corners, say)
# gives no such crossings. With this rule the pointer aims at each window as a
# whole, as it does there, so that nothing but the app itself can end a grab.
WHOLE_WINDOW_TARGETS = "body > div * { pointer-events: none !important; }"


class BrowserSession:
    def __init__(self, app, width, height, screens_dir, whole_window_targets=False):
        self.app, self.width, self.height = app, width, height
        self.whole_window_targets = whole_window_targets
        self.screens_dir = screens_dir
        self.work = tempfile.mkdtemp(prefix="vantelo-browser-")
        self.driver = None
        self.processes = {}
        self.logs = []
        self.shots = 0

    # Start-up -------------------------------------------------------------

    def __enter__(self):
        try:
            self._start()
        except BaseException:
            self.close()
            raise
        return self

    def __exit__(self, *exc):
        self.close()
        return False

    def _env(self):
        env = {k: v for k, v in os.environ.items()
               if k not in ("DISPLAY", "WAYLAND_DISPLAY") and "proxy" not in k.lower()}
        runtime = os.path.join(self.work, "runtime")
        os.makedirs(runtime, mode=0o700, exist_ok=True)
        env.update({
            # Its own Broadway socket, settings and caches: nothing of the
            # user's, nothing shared with another run.
            "XDG_RUNTIME_DIR": runtime,
            "XDG_CONFIG_HOME": os.path.join(self.work, "config"),
            "XDG_CACHE_HOME": os.path.join(self.work, "cache"),
            "XDG_DATA_HOME": os.path.join(self.work, "data"),
            "NO_PROXY": "127.0.0.1,localhost",
        })
        return env

    def _log(self, name):
        log = open(os.path.join(self.work, name + ".log"), "wb")
        self.logs.append(log)
        return log

    def _spawn(self, name, command, env):
        self.processes[name] = subprocess.Popen(
            command, env=env, stdin=subprocess.DEVNULL, stdout=self._log(name),
            stderr=subprocess.STDOUT, preexec_fn=_die_with_parent)
        return self.processes[name]

    def _start(self):
        env = self._env()
        display = ":1"
        for _ in range(3):
            # A port free a moment ago may be taken before the server binds it: take another.
            self.port = free_loopback_port()
            daemon = self._spawn("broadwayd", [BROADWAYD, "--address", "127.0.0.1",
                                               "--port", str(self.port), display], env)
            if wait_for_port(self.port, daemon, 10):
                break
            daemon.kill()
            daemon.wait()
        else:
            raise StepFailed("gtk4-broadwayd did not start")

        app_env = dict(env, GDK_BACKEND="broadway", BROADWAY_DISPLAY=display,
                       GSETTINGS_BACKEND="memory", GTK_A11Y="none", NO_AT_BRIDGE="1",
                       ADW_DISABLE_PORTAL="1", VANTELO_SEPARATE_INSTANCE="1")
        self._spawn("app", [self.app], app_env)

        # Chromium is started here rather than by chromium-driver, so that it
        # dies with this script even when the script is killed outright; the
        # driver attaches to it.
        profile = os.path.join(self.work, "chromium-profile")
        browser = self._spawn("chromium", [
            CHROMIUM, "--headless", "--no-sandbox", "--disable-gpu", "--no-first-run",
            "--disable-background-networking", "--disable-component-update", "--disable-sync",
            "--disable-extensions", "--disable-dev-shm-usage", "--disable-crash-reporter",
            "--no-default-browser-check", "--mute-audio", "--hide-scrollbars", "--no-proxy-server",
            "--force-device-scale-factor=1",
            # Nothing but this machine resolves: no request leaves it.
            "--host-resolver-rules=MAP * ~NOTFOUND, EXCLUDE 127.0.0.1",
            f"--window-size={self.width},{self.height}",
            "--remote-debugging-address=127.0.0.1", "--remote-debugging-port=0",
            "--user-data-dir=" + profile, "about:blank"], env)
        devtools_port = self._devtools_port(profile, browser)
        options = webdriver.ChromeOptions()
        options.debugger_address = f"127.0.0.1:{devtools_port}"
        service = Service(CHROMEDRIVER, env=env, log_path=os.path.join(self.work, "chromedriver.log"),
                          service_args=["--log-level=WARNING"],
                          popen_kw={"preexec_fn": _die_with_parent})
        self.driver = webdriver.Chrome(service=service, options=options)
        self.driver.set_page_load_timeout(30)
        self.driver.set_script_timeout(10)
        # The viewport as the page sees it: a phone's or a desktop's.
        self.driver.execute_cdp_cmd("Emulation.setDeviceMetricsOverride", {
            "width": self.width, "height": self.height, "deviceScaleFactor": 1, "mobile": False})
        self.driver.get(f"http://127.0.0.1:{self.port}/")
        if self.whole_window_targets:
            self.driver.execute_script(
                "const style = document.createElement('style');"
                "style.textContent = arguments[0]; document.head.appendChild(style);", WHOLE_WINDOW_TARGETS)
        size = self.driver.execute_script("return [window.innerWidth, window.innerHeight]")
        if size != [self.width, self.height]:
            raise StepFailed(f"the page's viewport is {size}, not {[self.width, self.height]}")

    @staticmethod
    def _devtools_port(profile, browser, seconds=30):
        """The port Chromium chose for its remote debugging, as it writes it in its profile."""
        deadline = time.monotonic() + seconds
        path = os.path.join(profile, "DevToolsActivePort")
        while time.monotonic() < deadline:
            if browser.poll() is not None:
                raise StepFailed(f"chromium exited with status {browser.returncode}")
            try:
                with open(path) as active:
                    first = active.readline().strip()
                if first.isdigit():
                    return int(first)
            except OSError:
                pass
            time.sleep(0.1)
        raise StepFailed("chromium did not open its remote debugging port")

    # Clean-up -------------------------------------------------------------

    def close(self):
        if self.driver is not None:
            try:
                self.driver.quit()
            except Exception:
                pass
            self.driver = None
        for process in reversed(list(self.processes.values())):
            if process.poll() is None:
                process.terminate()
        for process in self.processes.values():
            try:
                process.wait(timeout=5)
            except subprocess.TimeoutExpired:
                process.kill()
                process.wait()
        end_all_descendants()
        for log in self.logs:
            log.close()
        self.logs = []

    def remove_work(self):
        shutil.rmtree(self.work, ignore_errors=True)

    def print_logs(self):
        for name in ("app", "broadwayd", "chromium", "chromedriver"):
            path = os.path.join(self.work, name + ".log")
            try:
                with open(path, "rb") as log:
                    text = log.read().decode(errors="replace")
            except OSError:
                continue
            lines = text.splitlines()[-40:]
            print(f"--- {name} (last {len(lines)} lines) ---", file=sys.stderr)
            for line in lines:
                print(line, file=sys.stderr)

    # Driving ---------------------------------------------------------------

    def check_running(self):
        for name in ("app", "broadwayd"):
            status = self.processes[name].poll()
            if status is not None:
                raise StepFailed(f"{name} exited with status {status}")

    def screen(self, name=None):
        self.check_running()
        shot = Screen(self.driver.get_screenshot_as_png())
        if (shot.width, shot.height) != (self.width, self.height):
            raise StepFailed(f"the screenshot is {shot.width}x{shot.height}, not {self.width}x{self.height}")
        if name and self.screens_dir:
            self.shots += 1
            with open(os.path.join(self.screens_dir, f"{self.shots:02d}-{name}.png"), "wb") as out:
                out.write(shot.png)
        return shot

    def _pointer(self, x, y, press):
        actions = ActionBuilder(self.driver, duration=50)
        actions.pointer_action.move_to_location(int(x), int(y))
        if press:
            actions.pointer_action.pointer_down(MouseButton.LEFT)
            actions.pointer_action.pointer_up(MouseButton.LEFT)
        actions.perform()

    def move(self, x, y):
        """The mouse moves to a place of the page, with no button held."""
        self._pointer(x, y, press=False)

    def click(self, x, y):
        """The mouse moves to a place of the page and clicks its left button there."""
        self._pointer(x, y, press=True)

    def wait_until_still(self, what, seconds=STEP_SECONDS):
        """Screenshots until two in a row are the same; the last one."""
        deadline = time.monotonic() + seconds
        previous = self.screen()
        while True:
            time.sleep(0.3)
            shot = self.screen()
            if ImageChops.difference(shot.image, previous.image).getbbox() is None:
                return shot
            if time.monotonic() > deadline:
                raise StepFailed(f"the page kept changing for {seconds:.0f} s: {what}")
            previous = shot

    def wait_for(self, what, check, seconds=STEP_SECONDS):
        """Screenshots until `check(screen)` holds; the screen that showed it.
        `check` answers True, or False (or a text saying what it saw)."""
        deadline = time.monotonic() + seconds
        while True:
            shot = self.screen()
            seen = check(shot)
            if seen is True:
                self.screen(what.replace(" ", "-")[:60])
                return shot
            if time.monotonic() > deadline:
                if self.screens_dir:
                    with open(os.path.join(self.screens_dir, "failed.png"), "wb") as out:
                        out.write(shot.png)
                detail = f" ({seen})" if isinstance(seen, str) else ""
                raise StepFailed(f"not seen within {seconds:.0f} s: {what}{detail}")
            time.sleep(0.15)


def passed(text):
    print(f"ok: {text}", flush=True)


# ---------------------------------------------------------------------------
# The list screen: a navigation bar with Sort, the events, and the dark sort
# panel at the bottom (the picker's rows, and Done while sorting).


class ListLayout:
    """Where the list screen's parts are, found on a screenshot."""

    def __init__(self, shot):
        w, h = shot.width, shot.height
        self.bar_color = shot.color(1, 1)
        self.bar_bottom = shot.run_down(1, 0, lambda c: close(c, self.bar_color))
        middle = self.bar_bottom // 2
        off_bar = lambda c: not close(c, self.bar_color, 6)
        # Sort is the bar's first button from the left, the window's close
        # button its last on the right.
        self.sort_left = shot.first_across(middle, range(0, w // 2), off_bar)
        self.sort_right = None
        if self.sort_left is not None:
            x = self.sort_left
            while x < w // 2 and not all(close(shot.color(x + i, middle), self.bar_color, 6) for i in range(4)):
                x += 1
            self.sort_right = x
        self.last_button_right = shot.first_across(middle, range(w - 1, w // 2, -1), off_bar)
        self.panel_color = shot.color(1, h - 1)
        self.panel_top = shot.run_up(1, h - 1, lambda c: close(c, self.panel_color)) if luma(self.panel_color) < 80 else h
        self.list_box = (0, self.bar_bottom + 1, w, self.panel_top)
        # The panel's lines of text: the picker's rows, Done above them while sorting.
        self.panel_lines = shot.bands((0, self.panel_top, w, h), lambda c: luma(c) > 150) if self.panel_top < h else []
        # The first event row: below the list's top margin, a row taller than
        # 70 px, as wide as the list's card, which stands out from the
        # window's background (the card is centred at most 720 px wide).
        row_y = min(self.bar_bottom + 50, h - 1)
        background = shot.color(0, row_y)
        on_card = lambda c: not close(c, background, 2)
        self.row_left = shot.first_across(row_y, range(0, w // 2), on_card) or 0
        self.row_right = (shot.first_across(row_y, range(w - 1, w // 2, -1), on_card) or w - 1) + 1
        self.first_row_box = (self.row_left, min(self.bar_bottom + 16, h - 2), self.row_right,
                              max(min(self.bar_bottom + 86, self.panel_top), min(self.bar_bottom + 17, h - 1)))
        self.first_row_point = ((self.row_left + self.row_right) // 2, row_y)
        # The bar's title, which names the screen shown.
        self.title_box = (w // 2 - 60, 4, w // 2 + 60, max(self.bar_bottom - 4, 5))

    @property
    def sort_point(self):
        return (self.sort_left + self.sort_right) // 2, self.bar_bottom // 2

    def problems(self, shot):
        """What keeps this from being the list screen filling the viewport, or None."""
        w, h = shot.width, shot.height
        if luma(self.bar_color) > 235 or not close(shot.color(w - 2, 1), self.bar_color):
            return "no navigation bar across the top of the page"
        if not 30 <= self.bar_bottom <= 120:
            return f"a navigation bar {self.bar_bottom} px tall"
        if self.sort_left is None or self.sort_right - self.sort_left < 20:
            return "no Sort button at the bar's left"
        if self.last_button_right is None or not w - 40 <= self.last_button_right <= w - 4:
            return "the window's last button is not whole at the right edge of the viewport"
        if self.panel_top >= h or self.panel_top < h // 3:
            return "no sort panel at the bottom of the page"
        if shot.contrast(self.first_row_box) < 20:
            return "no event rows"
        return None


def list_screen_steps(session):
    """Sort, a picker row, Done and an event row, each clicked with the mouse."""
    w = session.width

    session.wait_for("the list's first frame", lambda shot: ListLayout(shot).problems(shot) or True)
    # The window may be shown before the page has told its size: wait for the
    # window fitted to it.
    first = session.wait_until_still("the window fitting the viewport")
    problems = ListLayout(first).problems(first)
    if problems:
        raise StepFailed(f"the settled list screen shows {problems}")
    layout = ListLayout(first)
    rows_contrast = first.contrast(layout.first_row_box)
    passed(f"first frame: bar {layout.bar_bottom} px, Sort at x {layout.sort_left}-{layout.sort_right}, "
           f"window buttons end at x {layout.last_button_right} of {w}, sort panel from y {layout.panel_top}, "
           f"rows from x {layout.row_left} to {layout.row_right}")

    # Sort: Done comes above the picker's rows, and the list is dimmed.
    session.click(*layout.sort_point)

    def sorting(shot):
        now = ListLayout(shot)
        if len(now.panel_lines) != len(layout.panel_lines) + 1:
            return f"{len(now.panel_lines)} lines of text in the panel"
        if shot.contrast(layout.first_row_box) > rows_contrast / 3:
            return "the list is not dimmed"
        return True

    shot = session.wait_for("Sort shows Done and dims the list", sorting)
    sorting_layout = ListLayout(shot)
    done_line, time_line, type_line = (sorting_layout.panel_lines[0], sorting_layout.panel_lines[1],
                                       sorting_layout.panel_lines[-1])
    passed(f"Sort: Done at y {centre(done_line)[1]}, the list dimmed")

    # A picker row: the chosen row's background lights up, the first one's goes dark.
    highlight_x = 20
    row_lit = lambda s, line: luma(s.color(highlight_x, centre(line)[1])) - luma(sorting_layout.panel_color) > 12
    if not row_lit(shot, time_line) or row_lit(shot, type_line):
        raise StepFailed("before choosing, the picker does not show its first row chosen")
    session.click(w // 2, centre(type_line)[1])
    session.wait_for("the picker's last row chosen",
                     lambda s: (row_lit(s, type_line) and not row_lit(s, time_line))
                     or "the highlight has not moved")
    passed(f"picker row at y {centre(type_line)[1]} chosen")

    # Done: the panel goes, the list is bright again and sorted anew (another
    # event first), and Sort is enabled again.
    session.click(*centre(done_line))

    def sorted_anew(shot):
        if shot.contrast(layout.first_row_box) < rows_contrast / 2:
            return "the list is still dimmed"
        now = ListLayout(shot)
        if now.panel_top < session.height:
            return "the sort panel is still shown"
        if shot.difference(first, layout.first_row_box) < 12:
            return "the same event is first"
        sort_box = (layout.sort_left, 2, layout.sort_right, layout.bar_bottom - 2)
        if shot.difference(first, sort_box) > 4:
            return "Sort does not look enabled"
        return True

    after_done = session.wait_for("Done sorts the list and puts the panel away", sorted_anew)
    passed("Done: the list re-sorted, the panel hidden, Sort enabled")

    # The list screen is told from another by its bar: its title, and Sort at
    # the left. (Since Done, the sort panel is hidden on the list too.)
    def list_shown(shot):
        now = ListLayout(shot)
        if shot.difference(first, layout.title_box) > 1.5:
            return "the bar has another title"
        if (now.sort_left is None or abs(now.sort_left - layout.sort_left) > 2
                or abs(now.sort_right - layout.sort_right) > 2):
            return "no Sort button at the bar's left"
        return True

    def another_screen(shot):
        now = ListLayout(shot)
        if shot.difference(first, layout.title_box) < 3:
            return "the bar has the list's title"
        if now.sort_left is not None and now.sort_right - now.sort_left >= 20:
            return "a button as wide as Sort at the bar's left"
        return True

    # An event row: the details screen comes in the list's place.
    session.click(*layout.first_row_point)
    session.wait_for("the details screen", another_screen)
    session.wait_until_still("the details screen settled")
    passed(f"event row at y {layout.first_row_point[1]} opens the details screen")

    # Back, at the bar's left where Sort was: the list comes again.
    session.click(*layout.sort_point)
    session.wait_for("the list again", list_shown)
    session.wait_until_still("the list settled")
    passed("Back returns to the list")

    # And clicks go on working after a row and a page of its own.
    session.click(*layout.sort_point)
    session.wait_for("Sort works after the row", lambda s: len(ListLayout(s).panel_lines) == len(layout.panel_lines) + 1
                     or "no Done")
    passed("Sort works again after the row")


# ---------------------------------------------------------------------------


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--app", required=True, help="the app's executable")
    parser.add_argument("--size", default="400x760", help="the browser's viewport, WIDTHxHEIGHT")
    parser.add_argument("--screens", help="a folder for the screenshots of each step")
    args = parser.parse_args()
    try:
        width, height = (int(n) for n in args.size.lower().split("x"))
    except ValueError:
        parser.error(f"--size {args.size}: not WIDTHxHEIGHT")
    for program in (args.app, CHROMIUM, CHROMEDRIVER):
        if not os.access(program, os.X_OK):
            sys.exit(f"browser-test: {program} is missing (scripts/install-deps.sh installs chromium and chromium-driver)")
    if shutil.which(BROADWAYD) is None:
        sys.exit(f"browser-test: {BROADWAYD} is missing (libgtk-4-bin)")
    if args.screens:
        shutil.rmtree(args.screens, ignore_errors=True)

    _libc.prctl(PR_SET_CHILD_SUBREAPER, 1)

    def out_of_time(*_):
        raise OutOfTime(f"the run took more than {TIME_BUDGET_SECONDS} s")

    def stopped(signum, _):
        raise SystemExit(f"browser-test: stopped by signal {signum}")

    signal.signal(signal.SIGALRM, out_of_time)
    signal.signal(signal.SIGTERM, stopped)
    signal.signal(signal.SIGHUP, stopped)
    signal.alarm(TIME_BUDGET_SECONDS)

    status = 0
    try:
        for whole_window_targets in (False, True):
            how = "pointer on whole windows" if whole_window_targets else "pointer on the page's elements"
            screens = args.screens and os.path.join(args.screens, "whole-windows" if whole_window_targets else "elements")
            if screens:
                os.makedirs(screens, exist_ok=True)
            session = BrowserSession(os.path.abspath(args.app), width, height, screens, whole_window_targets)
            try:
                with session:
                    print(f"Serving {args.app} at http://127.0.0.1:{session.port}/ to Chromium at {width}x{height}, "
                          f"{how}", flush=True)
                    list_screen_steps(session)
                print(f"{width}x{height}, {how}: every click took effect", flush=True)
            except (StepFailed, OutOfTime, WebDriverException) as failure:
                status = 1
                print(f"FAILED at {width}x{height}, {how}: {failure}", file=sys.stderr)
                if screens:
                    print(f"Screenshots: {screens}", file=sys.stderr)
                session.print_logs()
                if isinstance(failure, OutOfTime):
                    break
            finally:
                session.close()
                session.remove_work()
    finally:
        signal.alarm(0)
        signal.signal(signal.SIGTERM, signal.SIG_IGN)
        end_all_descendants()
    return status


if __name__ == "__main__":
    sys.exit(main())
