#!/usr/bin/python3
# The journeys' screen reader: reads the program's accessible tree from the desktop's
# accessibility bus, as assistive technology does, and prints it one element a line.
#
#   a11y.py tree PID [TITLE]   every element of the program's shown windows (of those titled
#                              TITLE; "--active": of the window that has the keyboard)
#   a11y.py focus PID          the element that has the keyboard
#   a11y.py do PID TITLE ROLE NAME WHAT [TEXT]
#                              acts on the shown element of that role and name in the window
#                              titled TITLE, as a screen reader does: WHAT is an action's name
#                              ("Press"), "text" (the whole text set to TEXT) or "focus" (grab
#                              the focus). Exit status 3 when no such element is shown.
#   a11y.py extents PID TITLE ROLE NAME
#                              "x y width height" on the screen of the shown element of that role
#                              and name in the window titled TITLE (the window itself at its
#                              own role and title). Exit status 3 when no such element is shown.
#
# A line: depth, role, name, states, value, actions, labelled-by, description, joined by tabs. Roles and
# states are AT-SPI's names ("push button", "focusable"); the value is empty for elements without
# one. Exit status 2 when the program is not on the bus (yet).
import sys
import time
import warnings

import gi

warnings.simplefilter("ignore", DeprecationWarning)

gi.require_version("Atspi", "2.0")
from gi.repository import Atspi  # noqa: E402

INTERACTIVE_STATES = (Atspi.StateType.FOCUSABLE,)


def application(pid):
    # The registry may learn of the program a moment after a reader first asks: ask again for a
    # few seconds.
    for _ in range(50):
        desktop = Atspi.get_desktop(0)
        for i in range(desktop.get_child_count()):
            app = desktop.get_child_at_index(i)
            try:
                if app is not None and app.get_process_id() == pid:
                    return app
            except Exception:
                continue
        time.sleep(0.1)
    return None


def states_of(acc):
    s = acc.get_state_set()
    names = []
    for st in s.get_states():
        names.append(Atspi.StateType(st).value_nick)
    return names


def value_of(acc):
    v = acc.get_value_iface() if hasattr(acc, "get_value_iface") else None
    if v is None:
        return ""
    try:
        return "%g" % v.get_current_value()
    except Exception:
        return ""


def actions_of(acc):
    a = acc.get_action_iface() if hasattr(acc, "get_action_iface") else None
    if a is None:
        return []
    try:
        return [a.get_action_name(i) for i in range(a.get_n_actions())]
    except Exception:
        return []


def labelled_by(acc):
    names = []
    try:
        for rel in acc.get_relation_set():
            if rel.get_relation_type() == Atspi.RelationType.LABELLED_BY:
                for i in range(rel.get_n_targets()):
                    names.append(rel.get_target(i).get_name() or "")
    except Exception:
        pass
    return names


# A line break in a text, which a screen reader reads as nothing at all (two words run together),
# is shown as a mark of its own, so that the journeys see it.
LINE_BREAK = "\u23ce"


def clean(text):
    text = (text or "").replace("\t", " ").replace("\r\n", LINE_BREAK)
    for brk in ("\r", "\n", "\u2028", "\u2029"):
        text = text.replace(brk, LINE_BREAK)
    return text


def chosen(acc):
    # A pop-up's value as it reads: the name of its selected item.
    try:
        for i in range(acc.get_child_count()):
            item = acc.get_child_at_index(i)
            if item is not None and item.get_state_set().contains(Atspi.StateType.SELECTED):
                return item.get_name() or ""
    except Exception:
        pass
    return ""


def line(acc, depth):
    try:
        role = acc.get_role_name()
        name = acc.get_name()
    except Exception:
        return None
    value = value_of(acc)
    if not value and role == "combo box":
        value = chosen(acc)
    try:
        description = acc.get_description()
    except Exception:
        description = ""
    return "\t".join([str(depth), role, clean(name), ",".join(states_of(acc)), clean(value),
                      ",".join(actions_of(acc)), clean("|".join(labelled_by(acc))), clean(description)])


def walk(acc, depth, out, limit=4000):
    if len(out) > limit:
        return
    text = line(acc, depth)
    if text is None:
        return
    out.append((acc, text))
    for child in children(acc):
        walk(child, depth + 1, out, limit)


def children(acc):
    # acc's children that can still be read; an element gone meanwhile has none.
    try:
        n = acc.get_child_count()
    except Exception:
        return
    for i in range(n):
        try:
            child = acc.get_child_at_index(i)
        except Exception:
            continue
        if child is not None:
            yield child


def deepest_focused(acc, depth):
    # The deepest focused element (a list's row, a group's chosen button, else the control) under
    # acc, the last in reading order where several are; None when none is.
    try:
        st = acc.get_state_set()
        if not st.contains(Atspi.StateType.SHOWING):
            return None
    except Exception:
        return None
    found = None
    if depth > 0 and st.contains(Atspi.StateType.FOCUSED):
        found = line(acc, depth)
    for child in children(acc):
        found = deepest_focused(child, depth + 1) or found
    return found


def shown(app, title, role, name):
    # The shown elements of that role and name in the windows titled title, in reading order.
    for i in range(app.get_child_count()):
        win = app.get_child_at_index(i)
        if win is None or win.get_name() != title:
            continue
        out = []
        walk(win, 0, out)
        for acc, _ in out:
            try:
                if (acc.get_role_name() == role and acc.get_name() == name and
                        acc.get_state_set().contains(Atspi.StateType.SHOWING)):
                    yield acc
            except Exception:
                continue


def extents(app, title, role, name):
    for acc in shown(app, title, role, name):
        r = acc.get_component_iface().get_extents(Atspi.CoordType.SCREEN)
        print(r.x, r.y, r.width, r.height)
        return 0
    return 3


def act(app, title, role, name, what, text=""):
    for acc in shown(app, title, role, name):
        if what == "text":
            return 0 if acc.get_editable_text_iface().set_text_contents(text) else 1
        if what == "focus":
            return 0 if acc.get_component_iface().grab_focus() else 1
        a = acc.get_action_iface()
        for k in range(a.get_n_actions() if a else 0):
            if a.get_action_name(k) == what:
                return 0 if a.do_action(k) else 1
        return 1
    return 3


def main():
    if len(sys.argv) < 3:
        print(__doc__ or "usage: a11y.py tree|focus PID [TITLE]", file=sys.stderr)
        return 1
    Atspi.init()
    app = application(int(sys.argv[2]))
    if app is None:
        return 2
    out = []
    if sys.argv[1] == "tree":
        title = sys.argv[3] if len(sys.argv) > 3 else None
        for i in range(app.get_child_count()):
            win = app.get_child_at_index(i)
            if win is None:
                continue
            if title == "--active":
                if not win.get_state_set().contains(Atspi.StateType.ACTIVE):
                    continue
            elif title is not None and win.get_name() != title:
                continue
            if Atspi.StateType.SHOWING not in win.get_state_set().get_states():
                continue
            walk(win, 0, out)
        for _, text in out:
            print(text)
        return 0
    if sys.argv[1] == "do" and len(sys.argv) >= 7:
        return act(app, *sys.argv[3:])
    if sys.argv[1] == "extents" and len(sys.argv) == 6:
        return extents(app, *sys.argv[3:])
    if sys.argv[1] == "focus":
        # Only the active window has the keyboard, and only what is shown can have it: the walk
        # reads no other window and goes into no hidden part (a tab not shown), which keeps each
        # look short on a busy machine.
        windows = [app.get_child_at_index(i) for i in range(app.get_child_count())]
        active = [w for w in windows if w is not None and w.get_state_set().contains(Atspi.StateType.ACTIVE)]
        found = None
        for win in active or [w for w in windows if w is not None]:
            found = deepest_focused(win, 0) or found
        if found is None:
            return 3
        print(found)
        return 0
    return 1


if __name__ == "__main__":
    sys.exit(main())
