#!/usr/bin/python3
"""Accessibility check of one screen of the app, over AT-SPI.

Starts the test host on the named screen, then
  1. walks the accessibility tree and fails on every button, row (list item,
     table row), switch, slider, text field, picker row, map marker, list or
     image without a name (an empty one, or the toolkit's type name);
  2. walks the screen by keyboard, with Tab and the arrow keys, from where the
     focus starts, and fails on every control that is shown and enabled but
     that the keyboard cannot reach, on every focus stop without a name, and
     on every key that leaves the focus nowhere.
Each failure names the node's role, its path from the window and what is
missing.

Runs inside its own D-Bus session (dbus-run-session) with the AT-SPI bus,
on a display of its own (the synthesised keys go to the focused window).
VANTELO_A11Y_VERBOSE=1 prints the keyboard's moves, stop by stop.
"""

import argparse
import collections
import os
import re
import select
import signal
import subprocess
import sys
import time

import gi

gi.require_version("Atspi", "2.0")
from gi.repository import Atspi, GLib  # noqa: E402

Role = Atspi.Role
State = Atspi.StateType

# What a person operates: each needs a name and must be reachable by keyboard
# while it is shown and enabled. Switches are toggle buttons over AT-SPI, map
# markers buttons, picker rows list items, text fields text or entry.
CONTROL_ROLES = {
    Role.PUSH_BUTTON, Role.TOGGLE_BUTTON, Role.CHECK_BOX, Role.RADIO_BUTTON,
    Role.PUSH_BUTTON_MENU, Role.COMBO_BOX, Role.LINK, Role.MENU_ITEM,
    Role.CHECK_MENU_ITEM, Role.RADIO_MENU_ITEM, Role.PAGE_TAB,
    Role.LIST_ITEM, Role.TABLE_ROW, Role.TREE_ITEM,
    Role.SLIDER, Role.SPIN_BUTTON,
    Role.TEXT, Role.ENTRY, Role.PASSWORD_TEXT,
}
# Named as well, though the keyboard goes to their rows, not to them; an
# image either says what it shows (by name or description) or is marked
# decorative (then it is not in the tree at all).
NAMED_ROLES = CONTROL_ROLES | {Role.LIST, Role.LIST_BOX, Role.TABLE, Role.TREE, Role.TREE_TABLE, Role.IMAGE}

# A name that only repeats the widget's class says nothing to a person.
TOOLKIT_TYPE_NAME = re.compile(r"^(gtkmm__)?(Gtk|Adw|Shumate|Gdk)[A-Z][A-Za-z]*$")

KEYS = collections.OrderedDict([
    ("Tab", 0xFF09),
    ("Down", 0xFF54),
    ("Up", 0xFF52),
    ("Right", 0xFF53),
    ("Left", 0xFF51),
])
NOWHERE = "nowhere"
KEY_BUDGET = 1500


def log(text):
    print(text, flush=True)


def pump(seconds=0.0):
    """Dispatches the AT-SPI events that have arrived, for at least `seconds`."""
    context = GLib.MainContext.default()
    end = time.monotonic() + seconds
    while True:
        while context.pending():
            context.iteration(False)
        if time.monotonic() >= end:
            return
        time.sleep(0.005)


def states_of(node):
    state_set = node.get_state_set()
    return {state for state in (State.VISIBLE, State.SENSITIVE, State.FOCUSED) if state_set.contains(state)}


def says_nothing(name):
    return not name or TOOLKIT_TYPE_NAME.match(name)


def describe_name(name):
    return repr(name) if name else "no name"


class Tree:
    """A snapshot of the window's accessibility tree."""

    Node = collections.namedtuple("Node", "accessible key path role role_name name description states")

    def __init__(self, window):
        self.nodes = []
        self.by_key = {}
        self._add(window, "")

    def _add(self, accessible, parent_path):
        try:
            role = accessible.get_role()
            role_name = accessible.get_role_name()
            name = (accessible.get_name() or "").strip()
            description = (accessible.get_description() or "").strip()
            index = accessible.get_index_in_parent()
            states = states_of(accessible)
            count = accessible.get_child_count()
        except GLib.Error:
            return  # gone while walking
        path = f"{parent_path}/{role_name}[{index}]"
        node = Tree.Node(accessible, accessible.path, path, role, role_name, name, description, states)
        self.nodes.append(node)
        self.by_key[node.key] = node
        for i in range(count):
            child = accessible.get_child_at_index(i)
            if child is not None:
                self._add(child, path)


def path_of(accessible):
    """The path of a node from its window, as Tree gives it."""
    parts = []
    while accessible is not None and accessible.get_role() != Role.APPLICATION:
        parts.append(f"{accessible.get_role_name()}[{accessible.get_index_in_parent()}]")
        accessible = accessible.get_parent()
    return "/" + "/".join(reversed(parts))


def missing_names(tree):
    failures = []
    for node in tree.nodes:
        if node.role not in NAMED_ROLES or State.VISIBLE not in node.states:
            continue
        if node.role == Role.IMAGE and node.description:
            continue
        if not node.name:
            failures.append(f"{node.role_name} at {node.path}: no accessible name")
        elif TOOLKIT_TYPE_NAME.match(node.name):
            failures.append(f"{node.role_name} at {node.path}: named only by its widget class {node.name!r}")
    return failures


class Keyboard:
    """Presses keys in the app and follows the keyboard focus from the events."""

    # How long a key may take to move the focus before it counts as not moving it.
    SETTLE_SECONDS = 0.12

    def __init__(self, window):
        self.window = window
        self.focused = None
        self.presses = 0
        self.events = 0
        self.listener = Atspi.EventListener.new(self._focus_changed)
        self.listener.register("object:state-changed:focused")

    def _focus_changed(self, event):
        self.events += 1
        if event.detail1:
            self.focused = event.source
        elif self.focused is not None and event.source.path == self.focused.path:
            self.focused = None

    def _round_trip(self):
        # A call that the app answers from its main loop: focus events sent
        # before the answer, on the same connection, are in once it returns.
        self.window.get_extents(Atspi.CoordType.WINDOW)
        pump()

    def focus_key(self):
        return self.focused.path if self.focused is not None else NOWHERE

    def press(self, key):
        self.events = 0
        Atspi.generate_keyboard_event(KEYS[key], None, Atspi.KeySynthType.PRESSRELEASE | Atspi.KeySynthType.SYM)
        self.presses += 1
        deadline = time.monotonic() + self.SETTLE_SECONDS
        while time.monotonic() < deadline:
            time.sleep(0.01)
            self._round_trip()
            if self.events:
                # The focus moved: let the rest of the move (the new stop after
                # the old one's loss, or the other way round) come in.
                time.sleep(0.02)
                self._round_trip()
                break
        return self.focus_key()


def find_initial_focus(tree):
    for node in tree.nodes:
        if State.FOCUSED in node.states:
            return node.accessible
    return None


def keyboard_walk(tree, keyboard):
    """Explores every focus stop with every key; returns the stops, the
    edges (stop, key) -> stop, and the accessibles met on the way."""
    keyboard.focused = find_initial_focus(tree)
    seen = {keyboard.focus_key(): keyboard.focused}
    order = [keyboard.focus_key()]
    edges = {}

    def record(source, key, target):
        edges[(source, key)] = target
        if target not in seen:
            seen[target] = keyboard.focused
            order.append(target)

    def route(start, goal):
        """Keys that lead from start to goal over the edges seen so far."""
        previous = {start: None}
        queue = collections.deque([start])
        while queue:
            stop = queue.popleft()
            if stop == goal:
                keys = []
                while previous[stop] is not None:
                    stop, key = previous[stop]
                    keys.append(key)
                return list(reversed(keys))
            for key in KEYS:
                target = edges.get((stop, key))
                if target is not None and target not in previous:
                    previous[target] = (stop, key)
                    queue.append(target)
        return None

    while keyboard.presses < KEY_BUDGET:
        untried = [(stop, key) for stop in order for key in KEYS if (stop, key) not in edges]
        if not untried:
            break
        here = keyboard.focus_key()
        best = None
        for stop, key in untried:
            keys = route(here, stop)
            if keys is not None and (best is None or len(keys) < len(best[2])):
                best = (stop, key, keys)
                if not keys:
                    break
        if best is None:
            break  # what is left starts from stops that no key leads back to
        stop, key, keys = best
        for step in keys:
            before = keyboard.focus_key()
            record(before, step, keyboard.press(step))
        if keyboard.focus_key() != stop:
            continue  # the screen answered otherwise than before: plan again
        record(stop, key, keyboard.press(key))
    exhausted = keyboard.presses >= KEY_BUDGET
    if os.environ.get("VANTELO_A11Y_VERBOSE"):
        def short(stop):
            accessible = seen.get(stop)
            return f"{accessible.get_role_name()} {describe_name(accessible.get_name())}" if accessible else stop
        for (source, key), target in edges.items():
            log(f"  {short(source)} --{key}--> {short(target)}")
    return seen, edges, exhausted


def keyboard_failures(tree, keyboard):
    seen, edges, exhausted = keyboard_walk(tree, keyboard)
    failures = []
    if find_initial_focus(tree) is None:
        failures.append("the screen shows with the keyboard focus nowhere")

    def label(key):
        if key == NOWHERE:
            return "nowhere"
        node = tree.by_key.get(key)
        if node is not None:
            return f"{node.role_name} {describe_name(node.name)} at {node.path}"
        accessible = seen.get(key)
        return f"{accessible.get_role_name()} {describe_name(accessible.get_name())} at {path_of(accessible)}"

    for (source, key), target in sorted(edges.items()):
        if target == NOWHERE and source != NOWHERE:
            failures.append(f"{key} from {label(source)}: the keyboard focus goes nowhere")

    for key, accessible in seen.items():
        # Stops of the roles that need a name are reported with the tree.
        if key == NOWHERE or accessible.get_role() in NAMED_ROLES:
            continue
        name = (accessible.get_name() or "").strip()
        if says_nothing(name):
            failures.append(f"{accessible.get_role_name()} at {path_of(accessible)}: a focus stop without a name"
                            f" ({describe_name(name)})")

    for node in tree.nodes:
        if node.role not in CONTROL_ROLES or State.VISIBLE not in node.states:
            continue
        # Each node's own states are what assistive technology announces.
        if State.SENSITIVE not in node.states or node.key in seen:
            continue
        failures.append(f"{node.role_name} {describe_name(node.name)} at {node.path}: shown and enabled, "
                        "but the keyboard (Tab, arrow keys) cannot reach it")
    if exhausted:
        failures.append(f"the keyboard walk stopped after {KEY_BUDGET} keys with stops left to try")
    return failures, seen


def start_host(host, screen, timeout):
    environment = dict(os.environ)
    # The check needs the toolkit's accessibility bridge on.
    environment.pop("GTK_A11Y", None)
    environment.pop("NO_AT_BRIDGE", None)
    process = subprocess.Popen([host, screen], stdout=subprocess.PIPE, env=environment)
    deadline = time.monotonic() + timeout
    line = b""
    while time.monotonic() < deadline:
        ready, _, _ = select.select([process.stdout], [], [], 0.1)
        if ready:
            line = process.stdout.readline()
            if line.strip() == b"ready" or not line:
                break
        if process.poll() is not None:
            break
    if line.strip() != b"ready":
        stop_host(process)
        raise SystemExit(f"the host did not show {screen} within {timeout} s (exit status {process.returncode})")
    return process


def stop_host(process):
    if process.poll() is None:
        process.send_signal(signal.SIGTERM)
        try:
            process.wait(timeout=5)
        except subprocess.TimeoutExpired:
            process.kill()
            process.wait()


def find_window(pid, timeout):
    deadline = time.monotonic() + timeout
    while time.monotonic() < deadline:
        desktop = Atspi.get_desktop(0)
        for i in range(desktop.get_child_count()):
            application = desktop.get_child_at_index(i)
            try:
                if application is None or application.get_process_id() != pid:
                    continue
                for j in range(application.get_child_count()):
                    window = application.get_child_at_index(j)
                    if window is not None and State.VISIBLE in states_of(window):
                        return window
            except GLib.Error:
                pass
        time.sleep(0.1)
    raise SystemExit(f"the host's window did not appear on the accessibility bus within {timeout} s")


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--host", required=True, help="the test host program")
    parser.add_argument("screen", help="the screen to check, as the host names it")
    parser.add_argument("--timeout", type=float, default=30.0)
    args = parser.parse_args()

    for variable in ("DISPLAY", "DBUS_SESSION_BUS_ADDRESS"):
        if not os.environ.get(variable):
            raise SystemExit(f"{variable} is not set: run under xvfb-run and dbus-run-session")

    process = start_host(args.host, args.screen, args.timeout)
    try:
        window = find_window(process.pid, args.timeout)
        tree = Tree(window)
        failures = missing_names(tree)
        keyboard = Keyboard(window)
        walk_failures, seen = keyboard_failures(tree, keyboard)
        failures += walk_failures
    finally:
        stop_host(process)

    controls = [node for node in tree.nodes if node.role in CONTROL_ROLES and State.VISIBLE in node.states]
    log(f"{args.screen}: {len(tree.nodes)} nodes, {len(controls)} controls, "
        f"{len(seen)} focus stops reached with {keyboard.presses} keys")
    if failures:
        for failure in failures:
            log(f"FAIL {failure}")
        log(f"{args.screen}: {len(failures)} accessibility failures")
        return 1
    log(f"{args.screen}: every control is named and reachable by keyboard")
    return 0


if __name__ == "__main__":
    sys.exit(main())
