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

from walk import application, expect, finish, nodes, showing

program, make_sample = os.path.abspath(sys.argv[1]), os.path.abspath(sys.argv[2])


def click(node):
    e = node.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
    subprocess.run(['xdotool', 'mousemove', str(e.x + e.width // 2), str(e.y + e.height // 2),
                    'click', '1'], check=False)
    time.sleep(0.5)


def shown_item(app, name, seconds):
    end = time.time() + seconds
    while True:
        hits = [n for n in nodes(app, stop=('list', 'table', 'tree', 'tree table', 'list box'))
                if n.getRoleName() == 'menu item' and n.name == name
                and showing(n)]
        if hits or time.time() > end:
            return hits[0] if hits else None
        time.sleep(0.2)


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
        time.sleep(0.3)
    raise SystemExit('no menu item %s > %s' % (top, item))


def save_as(app, path):
    """Карв > Сохранить как, the path typed into the file dialog; waits for the file."""
    menu(app, 'Карв', 'Сохранить как')
    time.sleep(0.8)
    subprocess.run(['xdotool', 'key', 'ctrl+a'], check=False)
    subprocess.run(['xdotool', 'type', '--delay', '10', path], check=False)
    subprocess.run(['xdotool', 'key', 'Return'], check=False)
    end = time.time() + 10
    while not os.path.exists(path) and time.time() < end:
        time.sleep(0.1)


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
    time.sleep(0.5)
    return proc, app


if shutil.which('openbox') is None or shutil.which('xdotool') is None:
    print('FAIL openbox and xdotool are needed (scripts/setup.sh installs them)')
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
