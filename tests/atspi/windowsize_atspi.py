"""The window's stored size on a real screen with a window manager, which frames the window
some time after it is shown: an untouched new karv saved right after start and after
"Новый" stores the design's outer size, 8880 x 7725 twips, and a karv saved at another size
keeps it through 20 cycles of starting the program with it and saving it again.
    windowsize_atspi.py PROGRAM MAKE_SAMPLE"""
import os
import shutil
import subprocess
import sys
import tempfile
import time

import pyatspi

from walk import application, expect, finish, frames, nodes, showing, wait_for

program, make_sample = os.path.abspath(sys.argv[1]), os.path.abspath(sys.argv[2])


def click(node):
    e = node.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
    subprocess.run(['xdotool', 'mousemove', str(e.x + e.width // 2), str(e.y + e.height // 2),
                    'click', '1'], check=False)


def until(found, seconds):
    return wait_for(found, seconds, poll=0.05)


def shown_item(app, name, seconds):
    def hit():
        hits = [n for n in nodes(app, stop=('list', 'table', 'tree', 'tree table', 'list box'))
                if n.getRoleName() == 'menu item' and n.name == name and showing(n)]
        return hits[0] if hits else None
    return until(hit, seconds)


def file_name_line(app):
    """The focused edit line of the shown file dialog, once the dialog has taken the keys."""
    for frame in frames(app):
        if frame.getRoleName() not in ('dialog', 'file chooser') or not showing(frame):
            continue
        for n in nodes(frame, stop=('list', 'table', 'tree', 'tree table', 'list box')):
            try:
                if n.getRoleName() == 'text' and n.getState().contains(pyatspi.STATE_FOCUSED):
                    return n
            except Exception:
                pass
    return None


def dialog_shown(app):
    return any(f.getRoleName() in ('dialog', 'file chooser') and showing(f) for f in frames(app))


def menu(app, top, item):
    """Clicks the menu bar's TOP, then its ITEM; opens the menu again if it did not open."""
    for _ in range(4):
        opener = shown_item(app, top, 10)
        if opener is None:
            break
        click(opener)
        found = shown_item(app, item, 3)
        if found is not None:
            click(found)
            return
        subprocess.run(['xdotool', 'key', 'Escape'], check=False)
    raise SystemExit('no menu item %s > %s' % (top, item))


def save_as(app, path):
    """Карв > Сохранить как; the path put into the dialog's focused edit line, as read back
    from the bus, then Return; waits for the file and for the dialog to close."""
    menu(app, 'Карв', 'Сохранить как')
    line = until(lambda: file_name_line(app), 20)
    if line is None:
        raise SystemExit('the save dialog did not take the keys')
    line.queryEditableText().setTextContents(path)
    typed = until(lambda: line.queryText().getText(0, -1) == path, 5)
    if not typed:
        raise SystemExit('the save dialog holds %r, not the path'
                         % line.queryText().getText(0, -1))
    subprocess.run(['xdotool', 'key', 'Return'], check=False)
    until(lambda: os.path.exists(path) and not dialog_shown(app), 20)


def number(line):
    # Two base-182 digits, digit d stored as the byte d + 33, four of them as control codes.
    special = {1: 1, 2: 7, 3: 11, 4: 119}
    d = [special.get(b, b - 33) for b in line]
    return d[0] * 182 + d[1]


def stored_size(path):
    lines = open(path, 'rb').read().split(b'\r\n')
    return number(lines[4]), number(lines[5])


def start(folder, *args):
    env = dict(os.environ, QT_QPA_PLATFORM='xcb', QT_ACCESSIBILITY='1',
               QT_LINUX_ACCESSIBILITY_ALWAYS_ON='1')
    proc = subprocess.Popen([program, *args], cwd=folder, env=env,
                            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    app = application()
    if app is None:
        proc.kill()
        raise SystemExit('the window did not reach the accessibility bus')
    # The window manager has framed the window once it has set the frame's extents on it.
    if not until(lambda: framed(proc.pid), 20):
        proc.kill()
        raise SystemExit('the window manager did not frame the window')
    return proc, app


def framed(pid):
    found = subprocess.run(['xdotool', 'search', '--onlyvisible', '--pid', str(pid)],
                           capture_output=True, text=True, check=False).stdout.split()
    for window in found:
        extents = subprocess.run(['xprop', '-id', window, '_NET_FRAME_EXTENTS'],
                                 capture_output=True, text=True, check=False).stdout
        if '=' in extents:
            return True
    return False


if any(shutil.which(tool) is None for tool in ('openbox', 'xdotool', 'xprop')):
    print('FAIL openbox, xdotool and xprop are needed (scripts/setup.sh installs them)')
    sys.exit(1)
wm = subprocess.Popen(['openbox'], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
time.sleep(0.5)
folder = tempfile.mkdtemp()
try:
    proc, app = start(folder)
    try:
        save_as(app, os.path.join(folder, 'start.karv'))
        size = stored_size(os.path.join(folder, 'start.karv'))
        expect(size == (8880, 7725), 'saved right after start: %d x %d' % size)
        menu(app, 'Карв', 'Новый')
        save_as(app, os.path.join(folder, 'new.karv'))
        size = stored_size(os.path.join(folder, 'new.karv'))
        expect(size == (8880, 7725), 'saved after Новый: %d x %d' % size)
    finally:
        proc.kill()
        proc.wait()

    # A karv of another size, each cycle a fresh start with the last file named on the
    # command line, when the window is framed while the karv is being put on it.
    subprocess.run([make_sample, folder, '13500', '10200'], check=True)
    previous = 'звери.karv'
    first = stored_size(os.path.join(folder, previous))
    expect(first == (13500, 10200), 'the sample is stored at 900 x 680 pixels: %d x %d' % first)
    sizes = []
    for cycle in range(1, 21):
        proc, app = start(folder, previous)
        try:
            name = 'cycle%d.karv' % cycle
            save_as(app, os.path.join(folder, name))
            sizes.append(stored_size(os.path.join(folder, name)))
            previous = name
        finally:
            proc.kill()
            proc.wait()
    expect(all(s == first for s in sizes),
           '20 start-save cycles keep %d x %d: %s' % (first + (sizes,)))
finally:
    wm.kill()
    shutil.rmtree(folder, ignore_errors=True)

finish()
