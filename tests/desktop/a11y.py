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
#                              ("Press"), "text" (the whole text set to TEXT), "value" (the
#                              value set to the number TEXT) or "focus" (grab the focus). Exit status 3 when no such element is shown, 4
#                              when it is shown dimmed (disabled or taking no input).
#   a11y.py select PID TITLE ROLE NAME INDEX
#                              chooses the child at INDEX (a list's row) of the shown element of
#                              that role and name (NAME "*": any) as a screen reader's "select"
#                              does: through AT-SPI Selection where the element offers it, else
#                              through its Table's row selection. Exit status 0 when taken, 1 when
#                              refused, 3 when no such element is shown, 5 when it offers neither.
#   a11y.py force PID TITLE ROLE NAME ACTION
#                              asks for that action of the shown element whatever it reads as, as
#                              a reader that read the element before it was dimmed does (the first
#                              action where it lists none now); prints its states, then "done" or
#                              "refused". Exit status 3 when no such element is shown.
#   a11y.py labels PID TITLE   every control a person can act on in the shown window titled TITLE
#                              ("--active": the one with the keyboard) against the words a sighted
#                              person reads for it, found from where things are drawn (below): one
#                              line a control, "ok" or "WRONG", role, name, the words, where they
#                              lie. Exit status 1 when any is named otherwise, 3 when no such
#                              window is shown.
#   a11y.py extents PID TITLE ROLE NAME
#                              "x y width height" on the screen of the shown element of that role
#                              and name in the window titled TITLE (the window itself at its
#                              own role and title). Exit status 3 when no such element is shown.
#   a11y.py textextents PID TITLE ROLE NAME
#                              the same for a shown text's element, then "x y width height" of its
#                              whole text and of its first character (AT-SPI Text's range and
#                              character extents), one a line. Exit status 3 when none is shown.
#   a11y.py text PID TITLE ROLE NAME
#                              the whole text of the shown element of that role and name in the
#                              window titled TITLE (AT-SPI Text), as a reader reads a field out.
#                              Exit status 3 when none is shown.
#   a11y.py listen PID FILE ROLE NAME SECONDS [AFTER]
#                              (PID "@PIDFILE": the number that file holds, once it is there, so
#                              that the listener is there before the program starts)
#                              a listener as a screen reader is one: every event the program sends
#                              on the bus written to FILE as it comes ("ready" first), one a line:
#                              when (seconds, monotonic), type, detail, the source's role, its
#                              name, its place (path), the event's text (an alert's: the words it
#                              shows, read when the event comes, as a reader reads them then). Ends once it hears what a reader speaks of an element
#                              of that role and name (NAME "*": any): the element shown, focused,
#                              activated or renamed so; then "heard" and the time are the last line
#                              (with AFTER, the events of AFTER seconds more follow it). Exit
#                              status 1 when SECONDS pass first.
#   a11y.py serve FOLDER PID   answers the requests above for as long as process PID lives, one
#                              process for a whole journey (each request costs a reader's start
#                              otherwise): a request is a line written to the FIFO FOLDER/ask, an
#                              id and the arguments above, each ended by \x1f; the answer is the
#                              line "ID STATUS" on the FIFO FOLDER/answer, what the request prints
#                              in FOLDER/out.ID and FOLDER/err.ID.
#
# A line: depth, role, name, states, value, actions, labelled-by, description, joined by tabs. Roles and
# states are AT-SPI's names ("push button", "focusable"); the value is empty for elements without
# one. Exit status 2 when the program is not on the bus (yet).
import faulthandler
import os
import select
import signal
import sys
import time
import traceback
import warnings

import gi

warnings.simplefilter("ignore", DeprecationWarning)

gi.require_version("Atspi", "2.0")
from gi.repository import Atspi, GLib  # noqa: E402

INTERACTIVE_STATES = (Atspi.StateType.FOCUSABLE,)


def load_factor():
    # As the journeys' own waits (load_scaled): the runnable work of the last minute over the
    # processors, rounded up, from 1 to 4, so that a loaded machine is waited for and a hang ends.
    try:
        with open("/proc/loadavg") as f:
            load = int(float(f.read().split()[0])) + 1
    except (OSError, ValueError, IndexError):
        return 1
    cpus = os.cpu_count() or 1
    return max(1, min(4, (load + cpus - 1) // cpus))


# How long a question to the program is waited for, and how long after its start (the library's
# own figures: 800 ms and 15 s), longer on a loaded machine.
ANSWER_MS = 10000 * load_factor()
STARTUP_MS = 15000 * load_factor()


def init():
    # The program is waited for as a person would wait: the library's 800 ms gives up on a program
    # that is only slow on a busy machine, and an element it could not be asked about then reads as
    # not shown at all.
    Atspi.init()
    Atspi.set_timeout(ANSWER_MS, STARTUP_MS)


def application(pid):
    # The registry may learn of the program a moment after a reader first asks: ask again for a
    # few seconds.
    for _ in range(50 * load_factor()):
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


def walk_named(acc, out, limit=4000):
    # The elements walk() reaches, in its order, each with its role and name alone: a step that
    # looks for one element asks the bus two questions an element, not a whole line's ten.
    if len(out) > limit:
        return
    try:
        role = acc.get_role_name()
        name = acc.get_name()
    except Exception:
        return
    out.append((acc, role, name))
    for child in children(acc):
        walk_named(child, out, limit)


def shown(app, title, role, name):
    # The shown elements of that role and name in the windows titled title, in reading order.
    for i in range(app.get_child_count()):
        win = app.get_child_at_index(i)
        if win is None or win.get_name() != title:
            continue
        out = []
        walk_named(win, out)
        for acc, acc_role, acc_name in out:
            try:
                if (acc_role == role and (name == "*" or acc_name == name) and
                        acc.get_state_set().contains(Atspi.StateType.SHOWING)):
                    yield acc
            except Exception:
                continue


# The words a sighted person reads for a control, found from where things are drawn on the
# screen, not from what the program says labels what: each shown label belongs to at most one
# control, in this order: the push button it lies on (the button's own words); the check box or
# radio button it follows on its row, starting within 24 pixels after the box (or inside its
# frame, where a wide box is drawn with its words beside the mark); the nearest control that
# follows it on its row, within 160 pixels, unless that is three times as tall (a list); none, when it follows a control on its row (a unit:
# "dpi", "%"); else the field, pop-up, stepper or slider just under it (a heading over a list
# of boxes or buttons names none of them; a list and a group of radio buttons are named by their
# headings). A control's name must then hold its words (a button's
# own words exactly; a push button's title is its own, so words before it may only add to it, as
# its group: "Auto power Settings…"), or those of the field it works with (a stepper, a slider);
# and no control is named after the words of another.
CONTROLS = ("push button", "toggle button", "check box", "radio button", "combo box", "text", "spin button", "slider",
            "list", "radio group")
BUTTONS = ("push button", "toggle button")
BOXES = ("check box", "radio button")
VALUED = ("text", "combo box", "spin button", "slider", "list", "radio group")


class Drawn:
    def __init__(self, role, name, box):
        self.role, self.name = role, name
        self.x, self.y, self.w, self.h = box
        self.right, self.bottom = self.x + self.w, self.y + self.h
        self.words = []  # labels that belong to it
        self.how = ""


def shown_in(acc):
    # The shown elements under acc, in reading order.
    out = []
    walk(acc, 0, out)
    for element, _ in out[1:]:
        try:
            if element.get_state_set().contains(Atspi.StateType.SHOWING):
                yield element
        except Exception:
            continue


def drawn_in(win):
    items = []
    for acc in shown_in(win):
        try:
            role = acc.get_role_name()
            # A group of radio buttons is named by the heading over it, as a field is.
            if role == "panel" and any(c.get_role_name() == "radio button" for c in children(acc)):
                role = "radio group"
            r = acc.get_component_iface().get_extents(Atspi.CoordType.SCREEN)
            name = acc.get_name() or ""
        except Exception:
            continue
        if r.width > 0 and r.height > 0:
            items.append(Drawn(role, name, (r.x, r.y, r.width, r.height)))
    return items


def one_row(a, b):
    overlap = min(a.bottom, b.bottom) - max(a.y, b.y)
    return overlap > 0 and overlap * 2 >= min(a.h, b.h)


def owner_of(label, controls):
    cx, cy = label.x + label.w / 2, label.y + label.h / 2
    for c in controls:
        if c.role in BUTTONS and c.x <= cx < c.right and c.y <= cy < c.bottom:
            return c, "on it"
    row = [c for c in controls if one_row(c, label)]
    boxes = [c for c in row if c.role in BOXES and c.x < label.x and label.x - c.right < 24]
    if boxes:
        return max(boxes, key=lambda c: c.x), "after it"
    # Words beside a control of about their height: a far taller one (a list) is named by the
    # heading over it, and words beside its middle name the control of their own row.
    after = [c for c in row if c.x >= label.right - 4 and c.x - label.right < 160 and c.h < 3 * label.h]
    if after:
        return min(after, key=lambda c: c.x), "before it"
    if any(c.role not in BOXES and -4 <= label.x - c.right < 16 for c in row):
        return None, "unit"
    under = [c for c in controls if c.role in VALUED and -2 <= c.y - label.bottom < 26 and
             c.x - 20 <= label.x < c.right]
    if under:
        return min(under, key=lambda c: c.y), "above it"
    return None, ""


def partner_of(c, controls):
    # The field a control works with, whose words it may share: the field a stepper or a pop-up
    # stands against on its row, the field over a slider that shows its number.
    for f in controls:
        if f is c or f.role != "text":
            continue
        if c.role in ("spin button", "combo box") and one_row(f, c) and 0 <= c.x - f.right < 10:
            return f
        if c.role == "slider" and 0 <= c.y - f.bottom < 60 and f.x < c.right and f.right > c.x:
            return f
    return None


def check_labels(win):
    items = drawn_in(win)
    controls = [d for d in items if d.role in CONTROLS]
    labels = [d for d in items if d.role in ("label", "static text") and d.name.strip()]
    for label in sorted(labels, key=lambda d: (d.y, d.x)):
        owner, how = owner_of(label, controls)
        if owner is not None:
            owner.words.append(label.name)
            owner.how = how
    lines, wrong = [], False
    for c in controls:
        words, how = " ".join(c.words), c.how or "its own"
        partner = partner_of(c, controls)
        shared = partner is not None and bool(partner.words) and all(w in c.name for w in partner.words)
        if c.how == "on it":
            ok = c.name == words
        elif c.words and c.role in BUTTONS:
            # A push button shows its own words; those before it on its row may add to them.
            ok = c.name != ""
        elif c.words:
            ok = all(w in c.name for w in c.words) or shared
        else:
            ok = c.name != ""
        if shared and not c.words:
            how = "its field's"
        others = [o for o in controls if o is not c and o is not partner and o.words and c.name in o.words and
                  c.name not in c.words]
        if others:
            ok, how = False, "the words of the %s \"%s\"" % (others[0].role, others[0].name)
        wrong = wrong or not ok
        lines.append("\t".join(["ok" if ok else "WRONG", c.role, clean(c.name), clean(words), how,
                                "%d %d %d %d" % (c.x, c.y, c.w, c.h)]))
    return lines, wrong


def extents(app, title, role, name):
    for acc in shown(app, title, role, name):
        r = acc.get_component_iface().get_extents(Atspi.CoordType.SCREEN)
        print(r.x, r.y, r.width, r.height)
        return 0
    return 3


def text_extents(app, title, role, name):
    for acc in shown(app, title, role, name):
        r = acc.get_component_iface().get_extents(Atspi.CoordType.SCREEN)
        text = acc.get_text_iface()
        n = text.get_character_count()
        whole = text.get_range_extents(0, n, Atspi.CoordType.SCREEN)
        first = text.get_character_extents(0, Atspi.CoordType.SCREEN)
        for e in (r, whole, first):
            print(e.x, e.y, e.width, e.height)
        return 0
    return 3


def text_of(app, title, role, name):
    for acc in shown(app, title, role, name):
        text = acc.get_text_iface()
        print(text.get_text(0, text.get_character_count()) if text else "")
        return 0
    return 3


def act(app, title, role, name, what, text=""):
    # Only a control a person could use now: shown, enabled and taking input (4 while the only
    # one found is dimmed, so that the caller asks again once it is not; 3 when there is none).
    dimmed = False
    for acc in shown(app, title, role, name):
        states = acc.get_state_set()
        if not (states.contains(Atspi.StateType.ENABLED) and states.contains(Atspi.StateType.SENSITIVE)):
            dimmed = True
            continue
        if what == "text":
            return 0 if acc.get_editable_text_iface().set_text_contents(text) else 1
        if what == "focus":
            return 0 if acc.get_component_iface().grab_focus() else 1
        if what == "value":
            return 0 if acc.get_value_iface().set_current_value(float(text)) else 1
        a = acc.get_action_iface()
        for k in range(a.get_n_actions() if a else 0):
            if a.get_action_name(k) == what:
                return 0 if a.do_action(k) else 1
        return 1
    return 4 if dimmed else 3


def choose(app, title, role, name, index):
    for acc in shown(app, title, role, name):
        chooser = acc.get_selection_iface() if hasattr(acc, "get_selection_iface") else None
        if chooser is not None:
            return 0 if chooser.select_child(int(index)) else 1
        table = acc.get_table_iface() if hasattr(acc, "get_table_iface") else None
        if table is not None:
            return 0 if table.add_row_selection(int(index)) else 1
        return 5
    return 3


def force(app, title, role, name, what):
    for acc in shown(app, title, role, name):
        print(" ".join(states_of(acc)))
        names = actions_of(acc)
        done = False
        try:
            a = acc.get_action_iface()
            done = bool(a and a.do_action(names.index(what) if what in names else 0))
        except Exception:
            done = False
        print("done" if done else "refused")
        return 0
    return 3


def windows_titled(app, title):
    # The program's shown windows titled title ("--active": the one with the keyboard; None: all).
    for i in range(app.get_child_count()):
        win = app.get_child_at_index(i)
        if win is None:
            continue
        try:
            states = win.get_state_set()
            if title == "--active":
                if not states.contains(Atspi.StateType.ACTIVE):
                    continue
            elif title is not None and win.get_name() != title:
                continue
            if not states.contains(Atspi.StateType.SHOWING):
                continue
        except Exception:
            continue
        yield win


def main():
    if len(sys.argv) < 3:
        print(__doc__ or "usage: a11y.py tree|focus PID [TITLE]", file=sys.stderr)
        return 1
    init()
    app = application(int(sys.argv[2]))
    if app is None:
        return 2
    out = []
    if sys.argv[1] == "tree":
        for win in windows_titled(app, sys.argv[3] if len(sys.argv) > 3 else None):
            walk(win, 0, out)
        for _, text in out:
            print(text)
        return 0
    if sys.argv[1] == "do" and len(sys.argv) >= 7:
        return act(app, *sys.argv[3:])
    if sys.argv[1] == "select" and len(sys.argv) == 7:
        return choose(app, *sys.argv[3:])
    if sys.argv[1] == "force" and len(sys.argv) == 7:
        return force(app, *sys.argv[3:])
    if sys.argv[1] == "labels" and len(sys.argv) == 4:
        status = 3
        for win in windows_titled(app, sys.argv[3]):
            lines, bad = check_labels(win)
            status = 1 if bad or status == 1 else 0
            print("\n".join(lines))
        return status
    if sys.argv[1] == "textextents" and len(sys.argv) == 6:
        return text_extents(app, *sys.argv[3:])
    if sys.argv[1] == "text" and len(sys.argv) == 6:
        return text_of(app, *sys.argv[3:])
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


# What a screen reader speaks of the element an event comes from: it shown, focused, its window
# activated, or its name changed.
SPOKEN = ("object:state-changed:showing", "object:state-changed:focused", "focus:", "window:activate",
          "object:property-change:accessible-name")


def words_of(acc):
    # The words an element shows: the names of the shown labels in it, in reading order.
    words = []
    for element in shown_in(acc):
        try:
            if element.get_role_name() in ("label", "static text") and element.get_name():
                words.append(element.get_name())
        except Exception:
            continue
    return " ".join(words)


def listen(pid, path, role, name, seconds, after=0.0):
    out = open(path, "w", encoding="utf-8", buffering=1)
    loop = GLib.MainLoop()
    outcome = {"heard": False}
    program = {"pid": pid if isinstance(pid, int) else None}

    def program_pid():
        # A program started after the listener: its number once its file is written.
        if program["pid"] is None:
            try:
                with open(pid, encoding="utf-8") as f:
                    program["pid"] = int(f.read().strip())
            except (OSError, ValueError):
                return None
        return program["pid"]

    def on_event(event):
        try:
            source = event.source
            if source is None or program_pid() is None or source.get_process_id() != program_pid():
                return
            src_role = source.get_role_name() or ""
            src_name = source.get_name() or ""
            where = getattr(source, "path", "") or ""
        except Exception:
            return
        # A name change may carry the new name (else the element itself): the name as it reads now.
        data = event.any_data if isinstance(event.any_data, str) else ""
        if event.type == "object:property-change:accessible-name":
            if not data:
                try:
                    source.clear_cache()
                    data = source.get_name() or ""
                except Exception:
                    pass
            src_name = data
        if src_role == "alert" and not data:
            try:
                data = words_of(source)
            except Exception:
                pass
        out.write("\t".join(["%.3f" % time.monotonic(), event.type, str(event.detail1), src_role, clean(src_name), where, clean(data)]) + "\n")
        told = event.type.startswith(SPOKEN) and (event.detail1 == 1 or not event.type.startswith("object:state-changed"))
        if told and src_role == role and (name == "*" or src_name == name) and not outcome["heard"]:
            outcome["heard"] = True
            out.write("heard %.3f\n" % time.monotonic())
            if after > 0:
                GLib.timeout_add(int(after * 1000), loop.quit)
            else:
                loop.quit()

    listener = Atspi.EventListener.new(on_event)
    for kind in ("object:", "window:", "focus:"):
        listener.register(kind)
    GLib.timeout_add(int(seconds * load_factor() * 1000), loop.quit)
    # Registered: what the program does from now on is heard.
    GLib.idle_add(lambda: out.write("ready\n") and False)
    loop.run()
    out.close()
    return 0 if outcome["heard"] else 1


def answer(folder, ident, args):
    # One request, answered as a reader started for it alone would: what it prints goes to files
    # of its own, its status is what that reader's exit status would be.
    began = time.monotonic()
    out = open(os.path.join(folder, "out." + ident), "w", encoding="utf-8")
    err = open(os.path.join(folder, "err." + ident), "w", encoding="utf-8")
    sys.stdout, sys.stderr, sys.argv = out, err, [sys.argv[0]] + args
    try:
        # What was read for an earlier request says nothing of now: every element is asked anew.
        Atspi.get_desktop(0).clear_cache()
        status = main()
    except SystemExit as end:
        status = end.code if isinstance(end.code, int) else 1
    except Exception:
        traceback.print_exc()
        status = 1
    finally:
        sys.stdout, sys.stderr = sys.__stdout__, sys.__stderr__
        out.close()
        err.close()
    # Each request noted in the messages with its status and how long it took.
    print("reader: %s: status %s in %.1f s" % (" ".join(args), status, time.monotonic() - began), file=sys.stderr)
    return status


def serve(folder, watched):
    # Both FIFOs opened for reading and writing: neither open waits for the other side, and the
    # journey's shell may come and go as a writer without this side seeing an end.
    ask = os.open(os.path.join(folder, "ask"), os.O_RDWR)
    reply = os.open(os.path.join(folder, "answer"), os.O_RDWR)
    # Where a request that takes too long is, written to the messages when the journey asks.
    faulthandler.register(signal.SIGUSR1, file=sys.__stderr__)
    init()
    context = GLib.MainContext.default()
    pending = b""
    while True:
        # Events the bus sent meanwhile are taken off the connection, so that they do not pile up.
        while context.pending():
            context.iteration(False)
        ready, _, _ = select.select([ask], [], [], 1.0)
        if not ready:
            try:
                os.kill(watched, 0)
            except ProcessLookupError:
                return 0  # the journey ended, whatever way
            continue
        pending += os.read(ask, 65536)
        while b"\n" in pending:
            request, pending = pending.split(b"\n", 1)
            fields = request.decode("utf-8").split("\x1f")
            if len(fields) < 2:
                continue
            status = answer(folder, fields[0], fields[1:-1])
            os.write(reply, ("%s %d\n" % (fields[0], status)).encode())


if __name__ == "__main__":
    if len(sys.argv) in (7, 8) and sys.argv[1] == "listen":
        init()
        sys.exit(listen(sys.argv[2][1:] if sys.argv[2].startswith("@") else int(sys.argv[2]), sys.argv[3], sys.argv[4],
                        sys.argv[5], float(sys.argv[6]),
                        float(sys.argv[7]) if len(sys.argv) == 8 else 0.0))
    if len(sys.argv) == 4 and sys.argv[1] == "serve":
        sys.exit(serve(sys.argv[2], int(sys.argv[3])))
    sys.exit(main())
