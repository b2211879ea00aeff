"""What the checks of the real window share: their verdicts, and the walk over the
accessibility tree of the running program."""
import os
import subprocess
import tempfile
import time

import pyatspi

failures = []


def expect(ok, what):
    print(('ok   ' if ok else 'FAIL ') + what)
    if not ok:
        failures.append(what)


def finish():
    """Ends the check: its exit status says whether every expectation held."""
    print('%d failed' % len(failures) if failures else 'all checks passed')
    raise SystemExit(1 if failures else 0)


def nodes(node, out=None, depth=0, stop=('table', 'tree', 'tree table'), limit=25):
    """The node and what lies below it, not descending into the roles of `stop` (their
    items can be thousands) nor deeper than `limit`."""
    out = [] if out is None else out
    if node is None or depth > limit:
        return out
    out.append(node)
    if depth > 0 and node.getRoleName() in stop:
        return out
    for i in range(node.childCount):
        try:
            nodes(node.getChildAtIndex(i), out, depth + 1, stop, limit)
        except Exception:
            pass
    return out


def wait_for(find, seconds=15, poll=0.2, between=None):
    """What `find` gives once it gives something, looked for again every `poll` seconds (with
    `between` run before each new look) until `seconds` have passed; None then."""
    end = time.time() + seconds
    while True:
        found = find()
        if found or time.time() > end:
            return found or None
        if between:
            between()
        time.sleep(poll)


def soon(check, seconds=10, between=None):
    """True once `check` holds, looked at again while a busy machine catches up."""
    return wait_for(lambda: check() or None, seconds, between=between) is not None


def click(node, button=1, settle=0.6, at=None):
    """A real click of `button` on the middle of `node` (or at `at(extents)`), then a pause for
    the program to take it."""
    e = node.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
    x, y = at(e) if at else (e.x + e.width // 2, e.y + e.height // 2)
    pyatspi.Registry.generateMouseEvent(x, y, 'abs')
    time.sleep(0.1)
    pyatspi.Registry.generateMouseEvent(x, y, 'b%dc' % button)
    time.sleep(settle)


def showing(node):
    try:
        return node.getState().contains(pyatspi.STATE_SHOWING)
    except Exception:
        return False


def application(seconds=60):
    """The program on the bus, once it has a window there."""
    desktop = pyatspi.Registry.getDesktop(0)
    end = time.time() + seconds
    while time.time() < end:
        for i in range(desktop.childCount):
            app = desktop.getChildAtIndex(i)
            if app is not None and (app.name or '') == 'Ordolin' and app.childCount:
                return app
        time.sleep(0.2)
    return None


def frames(app):
    return [app.getChildAtIndex(i) for i in range(app.childCount) if app.getChildAtIndex(i) is not None]


SAMPLE_CAPTION = 'Карв "Звери"'


def start_sample(program, make_sample, env=None):
    """The sample karv made in a new folder, and the program started there on it with the
    accessibility bus on: (folder, process, environment)."""
    folder = tempfile.mkdtemp()
    subprocess.run([make_sample, folder], check=True)
    env = dict(env or os.environ, QT_QPA_PLATFORM='xcb', QT_ACCESSIBILITY='1',
               QT_LINUX_ACCESSIBILITY_ALWAYS_ON='1')
    proc = subprocess.Popen([program, 'звери.karv'], cwd=folder, env=env,
                            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    return folder, proc, env


def sample_window(app, wait=wait_for, seconds=60):
    """The window of the sample karv, once it is loaded (the check says so); None when it
    never comes."""
    window = wait(lambda: next((f for f in frames(app) if f.name == SAMPLE_CAPTION), None), seconds) if app else None
    expect(window is not None, 'the karv is loaded: the window is captioned ' + SAMPLE_CAPTION)
    return window


def named(within, role, name, wait=wait_for):
    """The node of `role` and `name` in sight below `within`, waited for."""
    return wait(lambda: next((n for n in nodes(within)
                              if n.getRoleName() == role and n.name == name and showing(n)), None))


def keys(*codes, settle=0.6):
    """Real keys by X key code: pressed in turn, let go in the reverse order (a chord)."""
    for c in codes:
        pyatspi.Registry.generateKeyboardEvent(c, None, pyatspi.KEY_PRESS)
    for c in reversed(codes):
        pyatspi.Registry.generateKeyboardEvent(c, None, pyatspi.KEY_RELEASE)
    time.sleep(settle)
