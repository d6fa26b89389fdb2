#!/usr/bin/python3
"""Accessibility check of one screen of the app, over AT-SPI.

Starts the test host on the named screen, then
  1. walks the accessibility tree and fails on every button, row (list item,
     table row), switch, slider, text field, picker row, map marker, list or
     image without a name (an empty one, or the toolkit's type name);
  2. walks the screen by keyboard, with Tab and the arrow keys, from where the
     focus starts, and fails on every control that is shown and enabled but
     that the keyboard cannot reach, on every focus stop without a name, and
     on every key that leaves the focus nowhere;
  3. opens by keyboard (Return) every popup that a focus stop controls, such
     as a map marker's info window, walks it the same way, and fails on an
     opener whose popup takes no focus, on what the popup's walk finds, on a
     walk that leaves the popup, and on an Escape that does not bring the
     focus back to the opener.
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
import tempfile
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
# Keys that act rather than move: they open and close popups.
ACTION_KEYS = {"Return": 0xFF0D, "Escape": 0xFF1B}
NOWHERE = "nowhere"
KEY_BUDGET = 1500
# A popup holds a few controls: its walk is short.
POPUP_KEY_BUDGET = 100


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


def describe(accessible):
    """A node as a failure names it: its role, its name and its path."""
    return f"{accessible.get_role_name()} {describe_name(accessible.get_name())} at {path_of(accessible)}"


def describe_node(node):
    """The same for a node of a Tree snapshot."""
    return f"{node.role_name} {describe_name(node.name)} at {node.path}"


class Tree:
    """A snapshot of the window's accessibility tree."""

    Node = collections.namedtuple("Node", "accessible key path role role_name name description states")

    def __init__(self, root, root_parent_path=""):
        self.nodes = []
        self.by_key = {}
        self._add(root, root_parent_path)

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


def unreachable_controls(tree, seen):
    """The controls of the tree, shown and enabled, that the walk did not reach."""
    # Each node's own states are what assistive technology announces.
    return [node for node in tree.nodes
            if node.role in CONTROL_ROLES and State.VISIBLE in node.states and State.SENSITIVE in node.states
            and node.key not in seen]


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
        keysym = KEYS.get(key) or ACTION_KEYS[key]
        Atspi.generate_keyboard_event(keysym, None, Atspi.KeySynthType.PRESSRELEASE | Atspi.KeySynthType.SYM)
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


def route(edges, start, goal):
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


def keyboard_walk(keyboard, budget, inside=None):
    """Explores every focus stop with every key from where the focus is;
    returns the stops met (with their accessibles), the edges (stop, key) ->
    stop, whether the budget ran out, and the first stop met outside
    `inside` (a test of an accessible), where the walk then ends."""
    start_presses = keyboard.presses
    seen = {keyboard.focus_key(): keyboard.focused}
    order = [keyboard.focus_key()]
    edges = {}
    outside = None

    def record(source, key, target):
        nonlocal outside
        edges[(source, key)] = target
        if target not in seen:
            seen[target] = keyboard.focused
            order.append(target)
            if inside is not None and not inside(keyboard.focused):
                outside = target

    while keyboard.presses - start_presses < budget and outside is None:
        untried = [(stop, key) for stop in order for key in KEYS if (stop, key) not in edges]
        if not untried:
            break
        here = keyboard.focus_key()
        best = None
        for stop, key in untried:
            keys = route(edges, here, stop)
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
            if outside is not None:
                break
        if outside is not None or keyboard.focus_key() != stop:
            continue  # the screen answered otherwise than before: plan again
        record(stop, key, keyboard.press(key))
    exhausted = outside is None and keyboard.presses - start_presses >= budget
    if os.environ.get("VANTELO_A11Y_VERBOSE"):
        def short(stop):
            accessible = seen.get(stop)
            return f"{accessible.get_role_name()} {describe_name(accessible.get_name())}" if accessible else stop
        for (source, key), target in edges.items():
            log(f"  {short(source)} --{key}--> {short(target)}")
    return seen, edges, exhausted, outside


def keyboard_failures(tree, keyboard):
    keyboard.focused = find_initial_focus(tree)
    failures = []
    if keyboard.focused is None:
        failures.append("the screen shows with the keyboard focus nowhere")
    seen, edges, exhausted, _ = keyboard_walk(keyboard, KEY_BUDGET)

    def label(key):
        if key == NOWHERE:
            return "nowhere"
        node = tree.by_key.get(key)
        return describe_node(node) if node is not None else describe(seen[key])

    for (source, key), target in sorted(edges.items()):
        if target == NOWHERE and source != NOWHERE:
            failures.append(f"{key} from {label(source)}: the keyboard focus goes nowhere")

    # Stops of the roles that need a name are reported with the tree.
    failures += unnamed_stops(seen)

    failures += [f"{describe_node(node)}: shown and enabled, but the keyboard (Tab, arrow keys) cannot reach it"
                 for node in unreachable_controls(tree, seen)]
    if exhausted:
        failures.append(f"the keyboard walk stopped after {KEY_BUDGET} keys with stops left to try")
    return failures, seen, edges


def unnamed_stops(seen):
    """Focus stops of other roles than those named with the tree, without a name."""
    failures = []
    for key, accessible in seen.items():
        if key == NOWHERE or accessible.get_role() in NAMED_ROLES:
            continue
        name = (accessible.get_name() or "").strip()
        if says_nothing(name):
            failures.append(f"{accessible.get_role_name()} at {path_of(accessible)}: a focus stop without a name"
                            f" ({describe_name(name)})")
    return failures


def controlled_popup(accessible):
    """The popup that a focus stop opens: what it, or the widget that holds
    it (a menu button holds its button), is the controller for."""
    for candidate in (accessible, accessible.get_parent()):
        if candidate is None:
            continue
        for relation in candidate.get_relation_set():
            if relation.get_relation_type() == Atspi.RelationType.CONTROLLER_FOR and relation.get_n_targets():
                return relation.get_target(0)
    return None


def is_within(accessible, ancestor):
    while accessible is not None:
        if accessible.path == ancestor.path:
            return True
        if accessible.get_role() == Role.APPLICATION:
            return False
        accessible = accessible.get_parent()
    return False


def popup_failures(keyboard, seen, edges):
    """Opens the popup of every focus stop that has one, walks it and closes
    it; returns the failures and the number of popups opened."""
    failures = []
    opened = 0
    for key, opener in list(seen.items()):
        if key == NOWHERE:
            continue
        try:
            popup = controlled_popup(opener)
        except GLib.Error:
            continue
        if popup is None:
            continue
        label = describe(opener)
        keys = route(edges, keyboard.focus_key(), key)
        if keys is None:
            failures.append(f"{label}: the keyboard cannot come back to it to open its popup")
            continue
        for step in keys:
            keyboard.press(step)
        if keyboard.focus_key() != key:
            failures.append(f"{label}: the keyboard does not come back to it to open its popup")
            continue
        keyboard.press("Return")
        opened += 1
        if keyboard.focused is None or not is_within(keyboard.focused, popup):
            failures.append(f"{label}: Return does not take the keyboard focus into its popup")
            if keyboard.press("Escape") != key:
                break  # the screen is no longer as the walk left it
            continue
        popup_tree = Tree(popup, path_of(popup.get_parent()))
        failures += [f"in the popup of {label}: {failure}" for failure in missing_names(popup_tree)]
        popup_seen, _, exhausted, outside = keyboard_walk(keyboard, POPUP_KEY_BUDGET,
                                                          inside=lambda focused: is_within(focused, popup))
        failures += [f"in the popup of {label}: {failure}" for failure in unnamed_stops(popup_seen)]
        if outside is not None:
            failures.append(f"{label}: the keyboard leaves its popup for "
                            f"{keyboard.focused.get_role_name() if keyboard.focused else 'nowhere'} "
                            f"{describe_name(keyboard.focused.get_name() if keyboard.focused else '')}")
            continue
        failures += [f"in the popup of {label}: {describe_node(node)}: shown and enabled, but the keyboard "
                     "cannot reach it" for node in unreachable_controls(popup_tree, popup_seen)]
        if exhausted:
            failures.append(f"{label}: the walk of its popup stopped after {POPUP_KEY_BUDGET} keys")
        if keyboard.press("Escape") != key:
            failures.append(f"{label}: Escape does not bring the keyboard focus back from its popup")
            break  # the screen is no longer as the walk left it
    return failures, opened


def start_host(host, host_arguments, screen, timeout, cache):
    environment = dict(os.environ)
    # The check needs the toolkit's accessibility bridge on.
    environment.pop("GTK_A11Y", None)
    environment.pop("NO_AT_BRIDGE", None)
    # The map's tiles are cached there, not with the user's.
    environment["XDG_CACHE_HOME"] = cache
    process = subprocess.Popen([host, screen, *host_arguments], stdout=subprocess.PIPE, env=environment)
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
    parser.add_argument("--host", required=True, help="the screen host program")
    parser.add_argument("--host-argument", action="append", default=[],
                        help="an argument for the host after the screen's name (again for more)")
    parser.add_argument("screen", help="the screen to check, as the host names it")
    parser.add_argument("--timeout", type=float, default=30.0)
    args = parser.parse_args()

    for variable in ("DISPLAY", "DBUS_SESSION_BUS_ADDRESS"):
        if not os.environ.get(variable):
            raise SystemExit(f"{variable} is not set: run under xvfb-run and dbus-run-session")

    with tempfile.TemporaryDirectory(prefix="vantelo-a11y-cache-") as cache:
        process = start_host(args.host, args.host_argument, args.screen, args.timeout, cache)
        try:
            window = find_window(process.pid, args.timeout)
            tree = Tree(window)
            failures = missing_names(tree)
            keyboard = Keyboard(window)
            walk_failures, seen, edges = keyboard_failures(tree, keyboard)
            failures += walk_failures
            more_failures, popups = popup_failures(keyboard, seen, edges)
            failures += more_failures
        finally:
            stop_host(process)

    controls = [node for node in tree.nodes if node.role in CONTROL_ROLES and State.VISIBLE in node.states]
    log(f"{args.screen}: {len(tree.nodes)} nodes, {len(controls)} controls, "
        f"{len(seen)} focus stops reached with {keyboard.presses} keys, {popups} popups opened")
    if failures:
        for failure in failures:
            log(f"FAIL {failure}")
        log(f"{args.screen}: {len(failures)} accessibility failures")
        return 1
    log(f"{args.screen}: every control is named and reachable by keyboard")
    return 0


if __name__ == "__main__":
    sys.exit(main())
