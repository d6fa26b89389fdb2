#!/usr/bin/python3
"""Uses the app in a web browser, as a person with a mouse would, and checks
from the screen that each click takes effect.

    scripts/browser-test.py --app build/app/vantelo [--map-service PROGRAM]
                            [--size 400x760] [--screens DIR]

Starts GTK's Broadway server (gtk4-broadwayd) on a free loopback port, the
loopback campus map service (map replies and generated tiles), the app on
them, and headless Chromium driven through chromium-driver (Debian's chromium,
chromium-driver, python3-selenium and python3-pil; scripts/install-deps.sh
installs them) with a new empty profile and no network. Each step clicks at a
place found on the screen and waits until a screenshot shows the click's
effect; text is typed on the keyboard. The walk goes through every screen:
the list and its sorting, the map from the list's map button, an event's
details, the map from there (a marker, its info window, the details it
opens), the directions (a travel mode, the route on the map), a check-in
with a comment, the filter (Save and Cancel), and a new event (an alert for
the missing title, then posted).

The steps run twice, each time on a new app: with the pointer on the page's
elements as usual, then on whole windows (see WHOLE_WINDOW_TARGETS), where
only the app itself can keep its clicks working. Everything it started is
ended when it stops, whether it passes, fails, runs out of time or is
interrupted. Exits 0 when every step passed.

Each screen's steps are one function (`details_steps`, `map_steps`, ...);
they find widgets by their colours and places on the screenshot, through the
shared finders below (`Bar`, `Mask`, the layouts), never through the app's
insides.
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
from collections import namedtuple

CHROMIUM = "/usr/bin/chromium"
CHROMEDRIVER = "/usr/bin/chromedriver"
BROADWAYD = "gtk4-broadwayd"

# The whole run, start-up included; below the CTest time-out, so that the
# clean-up always runs.
TIME_BUDGET_SECONDS = 170
# One step's effect.
STEP_SECONDS = 15.0

try:
    from PIL import Image, ImageChops, ImageStat
    from selenium import webdriver
    from selenium.common.exceptions import WebDriverException
    from selenium.webdriver.chrome.service import Service
    from selenium.webdriver.common.action_chains import ActionChains
    from selenium.webdriver.common.actions.wheel_input import ScrollOrigin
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

WHITE = (255, 255, 255)


def luma(color):
    r, g, b = color[:3]
    return (299 * r + 587 * g + 114 * b) // 1000


def close(a, b, tolerance=12):
    return all(abs(x - y) <= tolerance for x, y in zip(a[:3], b[:3]))


class Box(namedtuple("Box", "left top right bottom")):
    """A rectangle of the page; right and bottom are just outside it."""

    @property
    def width(self):
        return self.right - self.left

    @property
    def height(self):
        return self.bottom - self.top

    @property
    def centre(self):
        return (self.left + self.right) // 2, (self.top + self.bottom) // 2


def runs(flags, gap=0, least=1):
    """The (start, end) index ranges where `flags` hold, bridging up to `gap`
    missing ones, that are at least `least` long."""
    found, start, last = [], None, None
    for i, flag in enumerate(flags):
        if not flag:
            continue
        if start is not None and i - last - 1 > gap:
            found.append((start, last + 1))
            start = None
        if start is None:
            start = i
        last = i
    if start is not None:
        found.append((start, last + 1))
    return [r for r in found if r[1] - r[0] >= least]


# Kinds of pixel: each makes, from a part of the screenshot, a mask that is
# 255 where its pixels are of that kind.

def _mask_of(test):
    return lambda band: band.point(lambda v: 255 if test(v) else 0)


def _all_of(*masks):
    result = masks[0]
    for mask in masks[1:]:
        result = ImageChops.darker(result, mask)
    return result


def near(color, tolerance=8):
    """Within `tolerance` of the colour in every channel."""
    def kind(image):
        diff = ImageChops.difference(image, Image.new("RGB", image.size, tuple(color[:3])))
        r, g, b = diff.split()
        return ImageChops.lighter(ImageChops.lighter(r, g), b).point(lambda v: 255 if v <= tolerance else 0)
    return kind


def darker_than(level):
    """Text and lines on the light background."""
    return lambda image: image.convert("L").point(lambda v: 255 if v < level else 0)


def lighter_than(level):
    """Text on a dark panel."""
    return lambda image: image.convert("L").point(lambda v: 255 if v > level else 0)


def blue_ink(image):
    """The accent blue of buttons, switches and markers, and the like."""
    r, _, b = image.split()
    return _all_of(_mask_of(lambda v: v > 90)(ImageChops.subtract(b, r)), _mask_of(lambda v: v > 150)(b))


def red_ink(image):
    r, g, b = image.split()
    return _all_of(_mask_of(lambda v: v > 150)(r), _mask_of(lambda v: v < 80)(g), _mask_of(lambda v: v < 80)(b))


def orange_ink(image):
    r, g, b = image.split()
    return _all_of(_mask_of(lambda v: v > 200)(r), _mask_of(lambda v: 60 < v < 190)(g),
                   _mask_of(lambda v: v < 120)(b))


def either(*kinds):
    def kind(image):
        result = kinds[0](image)
        for other in kinds[1:]:
            result = ImageChops.lighter(result, other(image))
        return result
    return kind


class Mask:
    """Where the pixels of a kind are, within a box of a screenshot."""

    def __init__(self, image, box, kind):
        self.box = box
        mask = kind(image.crop(box))
        self.width, self.height = mask.size
        self._rows = mask.tobytes()
        self._columns = mask.transpose(Image.Transpose.TRANSPOSE).tobytes()

    def count(self):
        return self._rows.count(255)

    def rows(self):
        """For each y of the box, whether any of its pixels is of the kind."""
        w = self.width
        return [255 in self._rows[y * w:(y + 1) * w] for y in range(self.height)]

    def columns(self):
        h = self.height
        return [255 in self._columns[x * h:(x + 1) * h] for x in range(self.width)]

    def runs_down(self, gap=0, least=1):
        """The vertical runs of the kind, as page ys (for a box one pixel wide)."""
        return [(self.box.top + a, self.box.top + b) for a, b in runs(self.rows(), gap, least)]

    def boxes(self, least_width=1, least_height=1, gap=0):
        """The rectangles around each patch of the kind, in page coordinates:
        row runs at least `least_width` long, stacked while they overlap, over
        up to `gap` rows without one (a line of text across a button)."""
        w = self.width
        done, open_boxes = [], []
        for y in range(self.height):
            row = self._rows[y * w:(y + 1) * w]
            for a, b in runs([v == 255 for v in row], least=least_width):
                joined = [box for box in open_boxes if box[0] < b and a < box[2]]
                for box in joined:
                    open_boxes.remove(box)
                open_boxes.append([min([a] + [box[0] for box in joined]), min([y] + [box[1] for box in joined]),
                                   max([b] + [box[2] for box in joined]), y + 1])
            done.extend(box for box in open_boxes if y + 1 - box[3] > gap)
            open_boxes = [box for box in open_boxes if y + 1 - box[3] <= gap]
        done.extend(open_boxes)
        x0, y0 = self.box.left, self.box.top
        found = [Box(x0 + l, y0 + t, x0 + r, y0 + b) for l, t, r, b in done if b - t >= least_height]
        return sorted(found, key=lambda box: (box.top, box.left))


def same_picture(a, b, tolerance=3.0, shift=3):
    """Whether two crops show the same thing: a pixel of size either way and
    up to `shift` pixels of vertical offset allowed (rows of a list differ in
    height by their separators)."""
    if abs(a.size[0] - b.size[0]) > 2 or abs(a.size[1] - b.size[1]) > 2:
        return False
    width, height = min(a.size[0], b.size[0]), min(a.size[1], b.size[1])
    for dy in range(-shift, shift + 1):
        rows = height - abs(dy)
        if rows <= 0:
            continue
        diff = ImageChops.difference(a.crop((0, max(dy, 0), width, max(dy, 0) + rows)),
                                     b.crop((0, max(-dy, 0), width, max(-dy, 0) + rows)))
        if sum(ImageStat.Stat(diff).mean) / 3 <= tolerance:
            return True
    return False


class Screen:
    """One screenshot of the page, with ways to find things on it."""

    def __init__(self, png):
        self.image = Image.open(io.BytesIO(png)).convert("RGB")
        self.width, self.height = self.image.size
        self._pixels = self.image.load()
        self.png = png

    def color(self, x, y):
        return self._pixels[x, y]

    def crop(self, box):
        return self.image.crop(tuple(box))

    def mask(self, box, kind):
        return Mask(self.image, Box(*box), kind)

    def count(self, box, kind):
        return self.mask(box, kind).count()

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

    def runs_down(self, x, top, bottom, kind, gap=0, least=1):
        """The runs of the kind down the column x, from top to bottom."""
        return self.mask((x, top, x + 1, bottom), kind).runs_down(gap, least)

    def contrast(self, box):
        """How much the region varies (standard deviation of its brightness)."""
        return ImageStat.Stat(self.image.crop(tuple(box)).convert("L")).stddev[0]

    def difference(self, other, box):
        """Mean difference per channel of the region on two screens."""
        diff = ImageChops.difference(self.image.crop(tuple(box)), other.image.crop(tuple(box)))
        return sum(ImageStat.Stat(diff).mean) / 3

    def changed_box(self, other, box):
        """The part of the region that differs between two screens, or None."""
        box = Box(*box)
        diff = ImageChops.difference(self.image.crop(box), other.image.crop(box)).convert("L")
        found = diff.point(lambda v: 255 if v > 24 else 0).getbbox()
        return Box(box.left + found[0], box.top + found[1], box.left + found[2], box.top + found[3]) if found else None

    def bands(self, box, ink):
        """Horizontal bands of the region holding `ink` pixels (lines of
        text, for instance), top to bottom, each (left, top, right, bottom).
        `ink` is a kind of pixel."""
        box = Box(*box)
        if box.width <= 0 or box.height <= 0:
            return []
        mask = self.mask(box, ink)
        found, current = [], None
        w = mask.width
        for y, has in enumerate(mask.rows()):
            if not has:
                continue
            row = mask._rows[y * w:(y + 1) * w]
            first, last = row.index(255), w - 1 - row[::-1].index(255)
            top = box.top + y
            if current and top - current[3] <= 2:
                current = (min(current[0], box.left + first), current[1], max(current[2], box.left + last + 1), top + 1)
            else:
                if current:
                    found.append(Box(*current))
                current = (box.left + first, top, box.left + last + 1, top + 1)
        if current:
            found.append(Box(*current))
        return found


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
    def __init__(self, app, map_service, width, height, screens_dir, whole_window_targets=False):
        self.app, self.map_service, self.width, self.height = app, map_service, width, height
        self.whole_window_targets = whole_window_targets
        self.screens_dir = screens_dir
        self.work = tempfile.mkdtemp(prefix="vantelo-browser-")
        self.driver = None
        self.processes = {}
        self.logs = []
        self.shots = 0
        # Each screen's title in the bar, as first seen: how a screen is told.
        self.titles = {}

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

    def _serve(self, name, command):
        """Starts a loopback server, `command(port)` being its command line
        for a port; the port it listens on."""
        for _ in range(3):
            # A port free a moment ago may be taken before the server binds it: take another.
            port = free_loopback_port()
            server = self._spawn(name, command(port), self._env())
            if wait_for_port(port, server, 10):
                return port
            server.kill()
            server.wait()
        raise StepFailed(f"{name} did not start")

    def _start(self):
        env = self._env()
        display = ":1"
        self.port = self._serve("broadwayd", lambda port: [BROADWAYD, "--address", "127.0.0.1",
                                                           "--port", str(port), display])
        map_port = self._serve("campus-map-service", lambda port: [self.map_service, "--port", str(port)])
        map_address = f"http://127.0.0.1:{map_port}"

        # The person's own settings: a desktop's, but with a steady text
        # cursor, so that a still page is a settled one.
        gtk_settings = os.path.join(env["XDG_CONFIG_HOME"], "gtk-4.0")
        os.makedirs(gtk_settings, exist_ok=True)
        with open(os.path.join(gtk_settings, "settings.ini"), "w") as settings:
            settings.write("[Settings]\ngtk-cursor-blink=false\n")
        home = os.path.join(self.work, "home")
        os.makedirs(home, exist_ok=True)
        app_env = dict(env, GDK_BACKEND="broadway", BROADWAY_DISPLAY=display,
                       GSETTINGS_BACKEND="memory", GTK_A11Y="none", NO_AT_BRIDGE="1",
                       ADW_DISABLE_PORTAL="1", VANTELO_SEPARATE_INSTANCE="1",
                       # Check-in photos land in a Documents folder of the run's own.
                       HOME=home,
                       # The map asks the loopback campus map service, as scripts/run.sh sets it up.
                       VANTELO_MAP_SERVICE_URL=map_address, VANTELO_MAP_SERVICE_KEY="loopback",
                       VANTELO_MAP_TILES_URL=map_address + "/tiles/{z}/{x}/{y}.png")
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
        for name in ("app", "broadwayd", "campus-map-service", "chromium", "chromedriver"):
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
        for name in ("app", "broadwayd", "campus-map-service"):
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

    def rest_pointer(self, bar):
        """The mouse moves onto the bar's title, where nothing shows a
        tooltip, so that none hangs over what the next screenshots compare."""
        self.move(*bar.point(bar.title))

    def type_text(self, text):
        """Types on the keyboard, into whatever has the keyboard focus."""
        ActionChains(self.driver).send_keys(text).perform()

    def scroll_down(self, x, y, steps):
        """The mouse moves to a place of the page, and its wheel turns down
        `steps` notches there."""
        self.move(x, y)
        wheel = ActionChains(self.driver)
        for _ in range(steps):
            wheel.scroll_from_origin(ScrollOrigin.from_viewport(int(x), int(y)), 0, 120)
        wheel.perform()

    def wait_until_still(self, what, seconds=STEP_SECONDS):
        """Screenshots until two in a row are the same; the last one."""
        deadline = time.monotonic() + seconds
        previous = self.screen()
        while True:
            time.sleep(0.2)
            shot = self.screen()
            if ImageChops.difference(shot.image, previous.image).getbbox() is None:
                return shot
            if time.monotonic() > deadline:
                raise StepFailed(f"the page kept changing for {seconds:.0f} s: {what}{self.keep_failed(shot)}")
            previous = shot

    def keep_failed(self, shot):
        """Keeps the screenshot that showed a failure; where, for the message."""
        if not self.screens_dir:
            return ""
        path = os.path.join(self.screens_dir, "failed.png")
        with open(path, "wb") as out:
            out.write(shot.png)
        return f"; the page as it was: {path}"

    def fail(self, shot, text):
        raise StepFailed(text + self.keep_failed(shot))

    def arrive(self, name, leaving):
        """Waits until the bar names the screen `name`, and the page is still:
        the title it had before, or on a first visit any title but that of the
        screen `leaving`. The settled screenshot and its bar."""
        def arrived(shot):
            bar = Bar(shot)
            if bar.problem:
                return bar.problem
            title = bar.title_picture(shot)
            known = self.titles.get(name)
            if known is not None:
                return same_picture(title, known) or f"the bar's title is not the {name} screen's"
            if same_picture(title, self.titles[leaving]):
                return f"the bar still has the {leaving} screen's title"
            return True

        self.wait_for(f"the {name} screen", arrived)
        shot = self.wait_until_still(f"the {name} screen coming to rest")
        seen = arrived(shot)
        if seen is not True:
            self.fail(shot, f"the {name} screen did not stay: {seen}")
        bar = Bar(shot)
        self.titles.setdefault(name, bar.title_picture(shot))
        return shot, bar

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
                detail = f" ({seen})" if isinstance(seen, str) else ""
                raise StepFailed(f"not seen within {seconds:.0f} s: {what}{detail}{self.keep_failed(shot)}")
            time.sleep(0.1)


_started = time.monotonic()


def passed(text):
    print(f"ok ({time.monotonic() - _started:5.1f} s): {text}", flush=True)


# ---------------------------------------------------------------------------
# The navigation bar every screen has: its title in the middle, its buttons
# left and right of the title, and the window's own three buttons at the
# right end.


class Bar:
    """The bar across the top of the page, found on a screenshot."""

    def __init__(self, shot):
        self.color = shot.color(1, 1)
        self.bottom = shot.run_down(1, 0, lambda c: close(c, self.color))
        self.problem = None
        if luma(self.color) > 235 or not 30 <= self.bottom <= 120:
            self.problem = "no navigation bar across the top of the page"
            self.items, self.left, self.right, self.title = [], [], [], None
            return
        # The bar's texts and icons are light on it; framed buttons are a
        # lighter patch around theirs. Words of one text lie closer together
        # than two buttons.
        ink = lighter_than(luma(self.color) + 50)
        middle = Box(0, self.bottom // 4, shot.width, self.bottom * 3 // 4)
        self.items = [Box(a, 2, b, self.bottom - 2)
                      for a, b in runs(shot.mask(middle, ink).columns(), gap=7, least=3)]
        inner = self.items[:-3]  # without minimise, maximise and close

        def framed(item):
            y = self.bottom // 2
            return any(not close(shot.color(x, y), self.color, 6)
                       for x in (max(item.left - 3, 0), min(item.right + 2, shot.width - 1)))

        # The title: the widest text on the bar itself (icons are narrower).
        titles = [item for item in inner if not framed(item) and item.width >= 24]
        self.title = max(titles, key=lambda item: item.width) if titles else None
        if self.title is None:
            self.problem = "no title in the navigation bar"
            self.left, self.right = [], []
            return
        self.left = [item for item in inner if item.right <= self.title.left]
        self.right = [item for item in inner if item.left >= self.title.right]

    def point(self, item):
        """Where a person clicks a bar button."""
        return (item.left + item.right) // 2, self.bottom // 2

    def title_picture(self, shot):
        return shot.crop(self.title)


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
        # The bar's left icons (Sort, Filter, Random) are flat: white glyphs
        # on the bar, whose hover background is only a lighter blue. A glyph
        # is a run of columns holding white across the bar's middle half.
        band = range(self.bar_bottom // 4, 3 * self.bar_bottom // 4)
        white = [any(luma(shot.color(x, y)) > 200 for y in band) for x in range(w // 2)]
        self.glyphs = runs(white, gap=3, least=2)
        # Sort is the bar's first glyph from the left, the window's close
        # button its last on the right.
        self.sort_left, self.sort_right = self.glyphs[0] if self.glyphs else (None, None)
        self.last_button_right = shot.first_across(middle, range(w - 1, w // 2, -1), off_bar)
        self.panel_color = shot.color(1, h - 1)
        self.panel_top = shot.run_up(1, h - 1, lambda c: close(c, self.panel_color)) if luma(self.panel_color) < 80 else h
        self.list_box = (0, self.bar_bottom + 1, w, self.panel_top)
        # The panel's lines of text: the picker's rows, Done above them while sorting.
        self.panel_lines = shot.bands((0, self.panel_top, w, h), lighter_than(150)) if self.panel_top < h else []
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
        if self.sort_left is None or self.sort_right - self.sort_left < 10:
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
    session.titles["list"] = Bar(first).title_picture(first)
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
    passed(f"Sort: Done at y {done_line.centre[1]}, the list dimmed")

    # A picker row: the chosen row's background lights up, the first one's goes dark.
    highlight_x = 20
    row_lit = lambda s, line: luma(s.color(highlight_x, line.centre[1])) - luma(sorting_layout.panel_color) > 12
    if not row_lit(shot, time_line) or row_lit(shot, type_line):
        raise StepFailed("before choosing, the picker does not show its first row chosen")
    session.click(w // 2, type_line.centre[1])
    session.wait_for("the picker's last row chosen",
                     lambda s: (row_lit(s, type_line) and not row_lit(s, time_line))
                     or "the highlight has not moved")
    passed(f"picker row at y {type_line.centre[1]} chosen")

    # Done: the panel goes, the list is bright again and sorted anew (another
    # event first), and Sort is enabled again.
    session.click(*done_line.centre)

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

    # The list screen is told from another by its bar: its title, and its
    # left icons where they were. (Since Done, the sort panel is hidden on the
    # list too.)
    def same_icons(now):
        return len(now.glyphs) >= 3 and all(abs(a - b) <= 2 for was, is_ in zip(layout.glyphs[:3], now.glyphs[:3])
                                            for a, b in zip(was, is_))

    def list_shown(shot):
        if shot.difference(first, layout.title_box) > 1.5:
            return "the bar has another title"
        if not same_icons(ListLayout(shot)):
            return "no Sort, Filter and Random at the bar's left"
        return True

    def another_screen(shot):
        if shot.difference(first, layout.title_box) < 3:
            return "the bar has the list's title"
        if same_icons(ListLayout(shot)):
            return "the list's icons at the bar's left"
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
    shot = session.wait_for("Sort works after the row",
                            lambda s: len(ListLayout(s).panel_lines) == len(layout.panel_lines) + 1 or "no Done")
    session.click(*ListLayout(shot).panel_lines[0].centre)
    session.wait_for("Done puts the panel away again", lambda s: ListLayout(s).panel_top == session.height
                     or "the sort panel is still shown")
    session.wait_until_still("the list settled")
    passed("Sort and Done work again after the row")


# ---------------------------------------------------------------------------
# Finders the other screens share.

# The grey of buttons and text fields on the light background.
BUTTON_GREY = (230, 230, 230)
FIELD_GREY = (234, 234, 234)


def list_rows(shot):
    """The list's whole rows as shown, top to bottom (the card's white parts
    between the row separators, at its left edge)."""
    layout = ListLayout(shot)
    bar = Bar(shot)
    x = layout.row_left + 3
    bottom = min(layout.panel_top, shot.height)
    # (The card is centred; a scroll bar may show at its right.)
    return [Box(layout.row_left, top, shot.width - layout.row_left, end)
            for top, end in shot.runs_down(x, bar.bottom + 1, bottom, near(WHITE, 1), least=60)
            if end < bottom - 1]


def row_pictures(shot, rows):
    """What each row shows, for telling rows apart: 60 pixels high above its
    bottom (part of its picture and the lines beside it), whatever the
    row's height, and out of reach of a bar button's tooltip that may hang
    over the first row's top."""
    return [shot.crop((row.left + 8, row.bottom - 70, row.right - 8, row.bottom - 10)) for row in rows]


def shown_among(picture, pictures):
    return any(same_picture(picture, other) for other in pictures)


def cards(shot, x, top, bottom=None, least=40):
    """The white parts (cards, rows of a card) down the column x."""
    return [Box(x, a, x + 1, b) for a, b in shot.runs_down(x, top, bottom or shot.height, near(WHITE, 1), least=least)]


def grey_boxes(shot, top, color, least_width=120, least_height=24, most_height=70, gap=2):
    """Buttons or text fields: grey patches at least so wide, so high and no
    higher (`gap`: rows of text across them, for narrow ones)."""
    patches = shot.mask((0, top, shot.width, shot.height), near(color, 6)).boxes(least_width, least_height, gap)
    return [box for box in patches if box.height <= most_height]


def inked(shot, box, level=110, least=30):
    """Whether the box holds dark text (more than a placeholder's grey)."""
    return shot.count(box, darker_than(level)) >= least


# ---------------------------------------------------------------------------
# The details screen: the event's title and its time, distance and address
# lines, the Map and Directions buttons, the description, then the comments
# in a card. Check In is the camera button on the bar.


class DetailsLayout:
    def __init__(self, shot):
        self.bar = bar = Bar(shot)
        w, h = shot.width, shot.height
        pills = grey_boxes(shot, bar.bottom + 1, BUTTON_GREY, least_width=50, least_height=28, gap=16)
        self.buttons = sorted([b for b in pills if abs(b.top - pills[0].top) <= 4], key=lambda b: b.left) if pills else []
        self.labels, self.comments = [], []
        if len(self.buttons) < 2:
            return
        # The content is a column centred on the page, as wide as the card.
        self.left = self.buttons[0].left
        self.right = w - self.left
        # (A bar button's tooltip, a dark box, may hang over the first of them.)
        self.labels = [band for band in shot.bands((self.left, bar.bottom + 1, self.right, self.buttons[0].top),
                                                   darker_than(130))
                       if shot.count(band, darker_than(130)) < band.width * band.height // 2]
        self.comments = [Box(self.left, c.top, self.right, c.bottom)
                         for c in cards(shot, self.left + 3, self.buttons[0].bottom + 4) if c.bottom < h - 1]

    @property
    def map_button(self):
        return self.buttons[0].centre

    @property
    def directions_button(self):
        return self.buttons[1].centre

    @property
    def check_in_button(self):
        return self.bar.point(self.bar.right[-1])

    def event(self, shot):
        """What tells the event shown: its time, distance and address lines
        (out of the reach of a bar button's tooltip)."""
        return shot.crop((self.left, self.labels[1].top, self.right, self.labels[-1].bottom))

    def problems(self):
        if len(self.buttons) < 2:
            return f"{len(self.buttons)} grey buttons in a row (Map and Directions)"
        # The title, then the time, the distance and the address (one or two lines).
        if len(self.labels) < 4:
            return f"{len(self.labels)} lines of text above the buttons"
        if self.labels[0].height < max(band.height for band in self.labels[1:]):
            return "the first line is not the biggest (the event's title)"
        if not self.comments:
            return "no comments below"
        if not self.bar.right:
            return "no Check In button on the bar"
        return None


def open_details(session, point, leaving):
    """Clicks an event (a row, an info window) and waits for its details; the
    settled screen and its layout."""
    session.click(*point)
    shot, _ = session.arrive("details", leaving=leaving)
    details = DetailsLayout(shot)
    if details.problems():
        session.fail(shot, f"the details screen shows {details.problems()}")
    return shot, details


def back(session, bar, name, leaving):
    """The bar's back button (its leftmost): the screen `name` again."""
    session.click(*bar.point(bar.left[0]))
    return session.arrive(name, leaving=leaving)


def details_steps(session):
    """An event row opens its details, with every label shown."""
    first = session.screen()
    rows = list_rows(first)
    if not rows:
        session.fail(first, "no whole event row on the list")
    shot, details = open_details(session, rows[0].centre, leaving="list")
    passed(f"the first row opens its details: {len(details.labels)} lines of labels, Map and Directions, "
           f"{len(details.comments)} comments")
    return shot, details


# ---------------------------------------------------------------------------
# The map: markers on the tiles; a marker's info window, a white box above it.


def pins(shot, bar, ink):
    """Markers of the colour on the map, each the box around its pin."""
    found = shot.mask((0, bar.bottom + 2, shot.width, shot.height), ink).boxes(4, 12)
    return [box for box in found if 8 <= box.width <= 60 and box.height <= 80]


def info_window(shot, bar, pin):
    """The white box (with lines of text in it) just above the pin, or None."""
    area = (0, bar.bottom + 2, shot.width, pin.top + 4)
    for box in shot.mask(area, near(WHITE, 2)).boxes(60, 30, gap=16):
        if box.left < pin.right and pin.left < box.right and pin.top - box.bottom <= 60 and box.width >= 100:
            lines = shot.bands(box, darker_than(130))
            if len(lines) >= 3:  # title, type, address
                return box
    return None


def map_button(shot, bar):
    """The list's round map button, floating over the rows: the biggest blue
    patch below the bar (the rows' blue words are small)."""
    found = [box for box in shot.mask((0, bar.bottom + 1, shot.width, shot.height), blue_ink).boxes(10, 10)
             if 36 <= box.width <= 80 and 36 <= box.height <= 80]
    return max(found, key=lambda box: box.width * box.height) if found else None


def list_map_steps(session):
    """The list's map button: the map with the listed events' markers; back
    to the list."""
    shot = session.screen()
    bar = Bar(shot)
    button = map_button(shot, bar)
    if button is None:
        session.fail(shot, "no round map button over the list")
    session.click(*button.centre)
    shot, bar = session.arrive("map", leaving="list")
    shot = session.wait_for("the events' markers on the map", lambda s: bool(pins(s, bar, blue_ink)) or "no blue marker")
    passed(f"the list's map button shows the map with the events' markers at {pins(shot, bar, blue_ink)[0].centre}")
    back(session, bar, "list", leaving="map")
    passed("Back returns to the list")


def map_steps(session, details_shot, details):
    """Map from the details: the event's marker on the map; a click on it
    shows its info window; a click on that opens the event's details again;
    back to the map and to the details."""
    event = details.event(details_shot)
    session.click(*details.map_button)
    shot, bar = session.arrive("map", leaving="details")
    shot = session.wait_for("the event's marker on the map", lambda s: bool(pins(s, bar, blue_ink)) or "no blue marker")
    pin = max(pins(shot, bar, blue_ink), key=lambda box: box.width * box.height)
    passed(f"Map shows the map with the event's marker at {pin.centre}")

    # The pin's round head, above its point.
    session.click(pin.centre[0], pin.top + pin.height // 3)
    shot = session.wait_for("the marker's info window",
                            lambda s: info_window(s, bar, pin) is not None or "no info window above the marker")
    box = info_window(shot, bar, pin)
    passed(f"the marker shows its info window at {tuple(box)}")

    again, again_details = open_details(session, box.centre, leaving="map")
    if not same_picture(again_details.event(again), event):
        session.fail(again, "the info window opened the details of another event")
    passed("the info window opens the event's details")

    shot, bar = back(session, again_details.bar, "map", leaving="details")
    if not pins(shot, bar, blue_ink):
        session.fail(shot, "back on the map, the marker is gone")
    shot, _ = back(session, bar, "details", leaving="map")
    if not same_picture(DetailsLayout(shot).event(shot), event):
        session.fail(shot, "back from the map, the details show another event")
    passed("Back returns to the map, and again to the details")


# ---------------------------------------------------------------------------
# The directions: the From and To fields, the four travel modes (the chosen
# one orange, the others blue), the card with the mode's tip, and the turns.
# Route on the bar opens the map in route mode.


class DirectionsLayout:
    def __init__(self, shot):
        self.bar = bar = Bar(shot)
        w, h = shot.width, shot.height
        area = Box(0, bar.bottom + 1, w, h * 2 // 3)
        mask = shot.mask(area, either(blue_ink, orange_ink))
        self.modes, self.chosen, self.tip = [], None, None
        # The modes: the first line of coloured things that has four of them.
        for top, bottom in runs(mask.rows(), gap=6, least=10):
            line = shot.mask((0, area.top + top, w, area.top + bottom), either(blue_ink, orange_ink))
            found = [Box(a, area.top + top, b, area.top + bottom) for a, b in runs(line.columns(), gap=12, least=10)]
            if len(found) == 4:
                self.modes = found
                break
        if not self.modes:
            return
        oranges = [shot.count(mode, orange_ink) for mode in self.modes]
        self.chosen = oranges.index(max(oranges)) if max(oranges) > 20 else None
        # The tip's card: the first white part below the modes, across the
        # content's column (its left edge, where no text reaches).
        left = shot.first_across(self.modes[-1].bottom + 40, range(self.modes[0].left), lambda c: close(c, WHITE, 1))
        found = cards(shot, left + 3, self.modes[-1].bottom + 4) if left is not None else []
        if found:
            self.tip = Box(left, found[0].top, w - left, found[0].bottom)

    def problems(self, shot):
        if len(self.modes) != 4:
            return "no row of four travel modes"
        if self.chosen is None:
            return "no travel mode chosen (orange)"
        if self.tip is None or not inked(shot, self.tip):
            return "no tip below the travel modes"
        if not self.bar.right:
            return "no Route button on the bar"
        return None


def directions_steps(session, details_shot, details):
    """Directions from the details: a tip for the chosen travel mode; another
    mode, chosen with the mouse, shows its own tip; Route shows the route on
    the map, and the way back from there leaves the directions as they were;
    back to the details."""
    event = details.event(details_shot)
    session.click(*details.directions_button)
    shot, _ = session.arrive("directions", leaving="details")
    layout = DirectionsLayout(shot)
    if layout.problems(shot):
        session.fail(shot, f"the directions screen shows {layout.problems(shot)}")
    tip = shot.crop(layout.tip)
    passed(f"Directions shows four travel modes (the {layout.chosen + 1}. chosen) and a tip")

    wanted = (layout.chosen + 1) % 4
    session.click(*layout.modes[wanted].centre)

    def mode_chosen(s):
        now = DirectionsLayout(s)
        if now.chosen != wanted:
            return f"travel mode {None if now.chosen is None else now.chosen + 1} is chosen"
        if now.tip is None or same_picture(s.crop(now.tip), tip, 1.0):
            return "the tip has not changed"
        return True

    session.wait_for("another travel mode with its own tip", mode_chosen)
    session.rest_pointer(layout.bar)
    shot = session.wait_until_still("the tip settled")
    layout = DirectionsLayout(shot)
    tip = shot.crop(layout.tip)
    passed(f"travel mode {wanted + 1} chosen: its tip shows")

    # Route: the map in route mode, with the red destination marker and no event's.
    session.click(*layout.bar.point(layout.bar.right[-1]))
    shot, bar = session.arrive("map", leaving="directions")
    shot = session.wait_for("the route's destination on the map",
                            lambda s: (bool(pins(s, bar, red_ink)) and not pins(s, bar, blue_ink))
                            or "no red marker alone on the map")
    passed(f"Route shows the map in route mode, the destination at {pins(shot, bar, red_ink)[0].centre}")

    # The bar's way back to the directions: as they were left.
    if not bar.right:
        session.fail(shot, "no way back to the directions on the route map's bar")
    session.click(*bar.point(bar.right[-1]))
    session.arrive("directions", leaving="map")
    session.rest_pointer(bar)
    shot = session.wait_until_still("the directions settled")
    layout = DirectionsLayout(shot)
    if layout.chosen != wanted or not same_picture(shot.crop(layout.tip), tip):
        session.fail(shot, "back from the route, the directions have another mode or tip")
    shot, _ = back(session, layout.bar, "details", leaving="directions")
    if not same_picture(DetailsLayout(shot).event(shot), event):
        session.fail(shot, "back from the directions, the details show another event")
    passed("back from the route to the directions as they were, and back to the details")


# ---------------------------------------------------------------------------
# Check-in: the photo, Take Photo, Choose Photo and Remove Photo, the comment
# field; Check In on the bar.


def check_in_steps(session, details_shot, details):
    """Check In from the details; a comment typed in; Check In: the details
    again, the new comment first; back to the list."""
    comments = row_pictures(details_shot, details.comments)
    session.click(*details.check_in_button)
    shot, bar = session.arrive("check-in", leaving="details")
    fields = grey_boxes(shot, bar.bottom + 1, BUTTON_GREY, most_height=60)
    if len(fields) < 4:
        session.fail(shot, f"{len(fields)} grey buttons and fields (three photo buttons and the comment)")
    comment = fields[-1]
    passed(f"Check In shows the check-in screen, the comment field at {tuple(comment)}")

    session.click(*comment.centre)
    session.type_text("Browser check-in")
    session.wait_for("the comment typed", lambda s: inked(s, comment, 100) or "no dark text in the comment field")
    passed("a comment typed into the comment field")

    session.click(*bar.point(bar.right[-1]))
    shot, _ = session.arrive("details", leaving="check-in")

    def new_comment_first(s):
        now = DetailsLayout(s)
        if now.problems():
            return now.problems()
        if len(now.comments) < 2 or len(now.comments) < min(len(comments) + 1, 2):
            return f"{len(now.comments)} comments"
        shown = row_pictures(s, now.comments)
        if shown_among(shown[0], comments):
            return "the first comment was there before"
        if not same_picture(shown[1], comments[0]):
            return "the comment that was first is not second"
        return True

    shot = session.wait_for("the new comment first on the details", new_comment_first)
    passed("Check In shows the event's details with the new comment first")

    # Back through the check-in and the details to the list.
    shot, bar = back(session, Bar(shot), "check-in", leaving="details")
    shot, bar = back(session, bar, "details", leaving="check-in")
    shot, bar = back(session, bar, "list", leaving="details")
    passed("Back through the check-in and the details to the list")


# ---------------------------------------------------------------------------
# The filter: Cancel and Save on the bar; the time rows, the distance slider,
# then the seven category switches (Art, Culture, Dance, Food, Music, Other,
# Show), on in blue.


def switches_on(shot, bar):
    """The switches that are on, top to bottom."""
    area = (shot.width // 2, bar.bottom + 1, shot.width, shot.height)
    return [box for box in shot.mask(area, blue_ink).boxes(20, 16) if 30 <= box.width <= 80 and box.height <= 45]


def filter_steps(session):
    """Filter from the list; a category switched off; Save: the list without
    that category's events. Filter again: the switch still off; another one
    switched off; Cancel: the list as it was."""
    shot = session.screen()
    bar = Bar(shot)
    before = row_pictures(shot, list_rows(shot))
    if len(bar.left) < 2:
        session.fail(shot, "no Filter button on the list's bar")
    filter_button = bar.point(bar.left[1])

    session.click(*filter_button)
    shot, bar = session.arrive("filter", leaving="list")
    on = switches_on(shot, bar)
    if len(on) < 5 or not bar.left or not bar.right:
        session.fail(shot, f"the filter shows {len(on)} switches on, Cancel and Save")
    passed(f"Filter shows the filter with {len(on)} category switches on")

    # The list is sorted by type since the sorting steps: its first events
    # are the Art ones, the first switch's.
    first = on[0]
    session.click(*first.centre)
    session.wait_for("the first switch off", lambda s: len(switches_on(s, bar)) == len(on) - 1 or "it is still on")
    session.click(*bar.point(bar.right[-1]))
    shot, bar = session.arrive("list", leaving="filter")

    def refiltered(s):
        rows = row_pictures(s, list_rows(s))
        if not rows:
            return "no rows"
        if shown_among(before[0], rows):
            return "the first event of the switched-off category is still listed"
        return True

    shot = session.wait_for("the list without the switched-off category", refiltered)
    shot = session.wait_until_still("the list settled")
    saved = row_pictures(shot, list_rows(shot))
    passed("a category switched off and saved: the list has lost its events")

    session.click(*filter_button)
    shot, bar = session.arrive("filter", leaving="list")
    on = switches_on(shot, bar)
    if not on or on[0].top <= first.top + 10:
        session.fail(shot, "the filter does not show the saved switch off")
    session.click(*on[0].centre)
    session.wait_for("another switch off", lambda s: len(switches_on(s, bar)) == len(on) - 1 or "it is still on")
    session.click(*bar.point(bar.left[0]))
    shot, bar = session.arrive("list", leaving="filter")
    rows = row_pictures(shot, list_rows(shot))
    if len(rows) != len(saved) or not all(same_picture(a, b) for a, b in zip(rows, saved)):
        session.fail(shot, "Cancel has changed the list")
    passed("the filter kept the saved switch; another switched off and cancelled: the list unchanged")


# ---------------------------------------------------------------------------
# The new-event form: the title and address fields, the category picker, the
# time rows, the description, the photo; Post on the bar.


def alert_lines(shot, box):
    """The lines of text centred in the box: an alert's heading, message and
    button (the form around it may show at its edges)."""
    middle = (box.left + box.right) // 2
    return [band for band in shot.bands(box, darker_than(130))
            if abs(band.centre[0] - middle) <= box.width // 4]


def alert_box(shot, before, bar):
    """The alert over the form: what changed below the bar, with a heading,
    a message and a button in it."""
    box = shot.changed_box(before, (0, bar.bottom + 1, shot.width, shot.height))
    if box is None or box.width < 120 or box.height < 60:
        return None
    return box if len(alert_lines(shot, box)) >= 3 else None


def new_event_steps(session):
    """New Event from the list; Post with nothing filled in: the "Missing
    Title" alert, closed with Ok; a category, a title, an address and a
    description filled in; Post: the list with the new event."""
    shot = session.screen()
    bar = Bar(shot)
    before = row_pictures(shot, list_rows(shot))
    session.click(*bar.point(bar.right[0]))
    shot, bar = session.arrive("new event", leaving="list")
    fields = grey_boxes(shot, bar.bottom + 1, FIELD_GREY, most_height=60)
    if len(fields) < 3:
        session.fail(shot, f"{len(fields)} grey fields (title, address, the chosen category)")
    title, address, category = fields[:3]
    # The form's cards line up with the one around the title field.
    card_left = shot.first_across(title.centre[1], range(title.left), lambda c: close(c, WHITE, 1))
    if card_left is None:
        session.fail(shot, "no card around the title field")
    passed(f"New Event shows the form: title field at y {title.top}, address at y {address.top}, "
           f"the chosen category at y {category.top}")

    # Post with the title missing: the alert, its heading, message and Ok.
    empty = shot
    session.click(*bar.point(bar.right[-1]))
    shot = session.wait_for("the Missing Title alert",
                            lambda s: alert_box(s, empty, bar) is not None or "no alert with three lines")
    alert = alert_box(shot, empty, bar)
    ok = alert_lines(shot, alert)[-1]
    passed(f"Post with empty fields shows the alert at {tuple(alert)}")
    session.click(*ok.centre)
    session.wait_for("the alert gone", lambda s: s.difference(empty, ok) < 2 or "the alert is still shown")
    passed("Ok closes the alert")

    # The next category: the grey highlight moves down to it.
    session.click(category.centre[0], category.bottom + category.height // 2 + 1)

    def next_category(s):
        now = grey_boxes(s, bar.bottom + 1, FIELD_GREY, most_height=60)
        return any(abs(box.top - category.bottom) <= category.height for box in now[2:3]) or "the highlight has not moved"

    session.wait_for("the next category chosen", next_category)
    for field, text in ((title, "Browser Picnic"), (address, "1 Lawn Way, Brisdale, CA 00000")):
        session.click(*field.centre)
        session.type_text(text)
        session.wait_for("the text typed", lambda s, field=field: inked(s, field, 100) or "no dark text in the field")
    passed("the next category chosen, a title and an address typed")

    # The description is further down: the wheel scrolls to the end of the
    # form, the pointer beside the cards (over one, it would light it up).
    session.scroll_down(card_left // 2, shot.height * 2 // 3, 10)
    shot = session.wait_until_still("the form scrolled")
    found = cards(shot, card_left + 3, bar.bottom + 1)
    description = next((card for card, after in zip(found, found[1:])
                        if 60 <= card.height <= 200 and after.height > 150), None)
    if description is None:
        session.fail(shot, "no description card above the photo's")
    description = Box(card_left, description.top, shot.width - card_left, description.bottom)
    session.click(*description.centre)
    session.type_text("A picnic on the lawn, typed in a browser.")
    session.wait_for("the description typed",
                     lambda s: inked(s, description, 100) or "no dark text in the description")
    passed("the description typed")

    session.click(*bar.point(bar.right[-1]))
    shot, bar = session.arrive("list", leaving="new event")

    def new_event_listed(s):
        rows = row_pictures(s, list_rows(s))
        if not rows or not same_picture(rows[0], before[0]):
            return "the first event has changed"
        if all(shown_among(row, before) for row in rows):
            return "no new row"
        return True

    session.wait_for("the new event on the list", new_event_listed)
    passed("Post returns to the list, which shows the new event")


# ---------------------------------------------------------------------------


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--app", required=True, help="the app's executable")
    parser.add_argument("--map-service", help="the loopback campus map service's executable (by default the one "
                        "built beside the app, tools/campus-map-service/campus-map-service in its build folder)")
    parser.add_argument("--size", default="400x760", help="the browser's viewport, WIDTHxHEIGHT")
    parser.add_argument("--screens", help="a folder for the screenshots of each step")
    args = parser.parse_args()
    try:
        width, height = (int(n) for n in args.size.lower().split("x"))
    except ValueError:
        parser.error(f"--size {args.size}: not WIDTHxHEIGHT")
    if not args.map_service:
        build = os.path.dirname(os.path.dirname(os.path.abspath(args.app)))
        args.map_service = os.path.join(build, "tools", "campus-map-service", "campus-map-service")
    for program in (args.app, args.map_service, CHROMIUM, CHROMEDRIVER):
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
            session = BrowserSession(os.path.abspath(args.app), os.path.abspath(args.map_service), width, height,
                                     screens, whole_window_targets)
            try:
                with session:
                    print(f"Serving {args.app} at http://127.0.0.1:{session.port}/ to Chromium at {width}x{height}, "
                          f"{how}", flush=True)
                    list_screen_steps(session)
                    list_map_steps(session)
                    details_shot, details = details_steps(session)
                    map_steps(session, details_shot, details)
                    directions_steps(session, details_shot, details)
                    check_in_steps(session, details_shot, details)
                    filter_steps(session)
                    new_event_steps(session)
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
