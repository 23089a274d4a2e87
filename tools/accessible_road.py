#!/usr/bin/python3
"""The road through the windows as an assistive technology drives it: over the desktop's
accessibility bus (AT-SPI) alone, it opens a PDF, picks a template, converts, goes to the
estimate and saves it as XML. Nothing is clicked or typed on the screen.

Needs a display with the bus (Xvfb, at-spi2-core) and python3-pyatspi; tools/accessible_road
starts them. Usage: accessible_road.py <pdf> <template name> <xml to write>
"""
import os
import sys
import time

import pyatspi


def log(text):
    print(text, flush=True)


def wait_for(what, find, timeout=60.0):
    end = time.time() + timeout
    while time.time() < end:
        found = find()
        if found is not None:
            return found
        time.sleep(0.2)
    if os.environ.get("ACCESSIBLE_ROAD_DUMP"):
        dump(application(os.environ.get("VESSARO_APP", "vessaro")))
    raise SystemExit("not found in time: " + what)


def dump(node, depth=0):
    """The tree as the bus shows it, for a road that lost its way."""
    if node is None or depth > 12:
        return
    try:
        log("%s%s %r %s" % ("  " * depth, node.getRoleName(), node.name,
                            [pyatspi.stateToString(s) for s in node.getState().getStates()][:6]))
        for i in range(node.childCount):
            dump(node.getChildAtIndex(i), depth + 1)
    except Exception as e:
        log("%s<%s>" % ("  " * depth, e))


def descendants(node, depth=0):
    if node is None or depth > 40:
        return
    try:
        count = node.childCount
    except Exception:
        return
    for i in range(count):
        try:
            child = node.getChildAtIndex(i)
        except Exception:
            continue
        if child is None:
            continue
        yield child
        yield from descendants(child, depth + 1)


def find(root, name, role=None, showing=True):
    for n in descendants(root):
        try:
            if n.name != name or (role is not None and n.getRole() != role):
                continue
            if showing and not n.getState().contains(pyatspi.STATE_SHOWING):
                continue
            return n
        except Exception:
            continue
    return None


def application(name):
    desktop = pyatspi.Registry.getDesktop(0)
    for i in range(desktop.childCount):
        app = desktop.getChildAtIndex(i)
        if app is not None and app.name == name:
            return app
    return None


def press(node):
    action = node.queryAction()
    for i in range(action.nActions):
        if action.getName(i) in ("press", "Press", "click", "toggle"):
            log("  press %r (%s)" % (node.name, node.getRoleName()))
            action.doAction(i)
            return
    raise SystemExit("no press action on " + node.name)


def enabled(node):
    return node.getState().contains(pyatspi.STATE_ENABLED) or node.getState().contains(pyatspi.STATE_SENSITIVE)


def answer_file_dialog(app, path):
    dialog = wait_for("the file dialog", lambda: next(
        (n for n in descendants(app) if n.getRole() == pyatspi.ROLE_DIALOG and
         n.getState().contains(pyatspi.STATE_SHOWING)), None))
    log("  dialog %r" % dialog.name)
    edit = wait_for("the file name", lambda: next(
        (n for n in descendants(dialog) if n.getRole() in (pyatspi.ROLE_TEXT, pyatspi.ROLE_ENTRY) and
         n.getState().contains(pyatspi.STATE_EDITABLE) and n.getState().contains(pyatspi.STATE_SHOWING)), None))
    edit.queryEditableText().setTextContents(path)
    time.sleep(0.5)
    for name in ("Open", "Otwórz", "&Open", "Save", "Zapisz", "Zachowaj", "&Save"):
        button = find(dialog, name, pyatspi.ROLE_PUSH_BUTTON)
        if button is not None and enabled(button):
            press(button)
            return
    raise SystemExit("no accepting button in the file dialog")


def main():
    pdf, template, xml = sys.argv[1:4]
    app = wait_for("the program on the bus", lambda: application(os.environ.get("VESSARO_APP", "vessaro")))
    log("program: %r" % app.name)

    log("open the PDF")
    press(wait_for("Otwórz", lambda: find(app, "Otwórz", pyatspi.ROLE_PUSH_BUTTON)))
    answer_file_dialog(app, pdf)
    next_step = wait_for("Następny krok enabled", lambda: next(
        (n for n in [find(app, "Następny krok", pyatspi.ROLE_PUSH_BUTTON)] if n is not None and enabled(n)), None))

    log("pick the template " + template)
    press(wait_for(template, lambda: find(app, template, pyatspi.ROLE_RADIO_BUTTON)))
    button = find(app, template, pyatspi.ROLE_RADIO_BUTTON)
    wait_for("the template checked", lambda: True if button.getState().contains(pyatspi.STATE_CHECKED) else None)

    log("convert")
    press(next_step)
    wait_for("Krok 2 selected", lambda: next(
        (n for n in [find(app, "Krok 2", pyatspi.ROLE_PAGE_TAB)]
         if n is not None and n.getState().contains(pyatspi.STATE_SELECTED)), None), timeout=120)

    log("to the estimate")
    press(wait_for("Następny krok (step 2)", lambda: find(app, "Następny krok", pyatspi.ROLE_PUSH_BUTTON)))
    wait_for("Krok 3 selected", lambda: next(
        (n for n in [find(app, "Krok 3", pyatspi.ROLE_PAGE_TAB)]
         if n is not None and n.getState().contains(pyatspi.STATE_SELECTED)), None), timeout=120)

    log("save as XML")
    press(wait_for("Zapisz jako xml", lambda: find(app, "Zapisz jako xml", pyatspi.ROLE_PUSH_BUTTON)))
    answer_file_dialog(app, xml)
    wait_for("the XML file", lambda: True if os.path.exists(xml) and os.path.getsize(xml) > 0 else None)
    log("saved %s (%d bytes)" % (xml, os.path.getsize(xml)))


if __name__ == "__main__":
    main()
