"""A karv of another user in a folder everyone may write (mode 1777, as /tmp), loaded by the
real program; that user then makes its name a link to the user's authorized_keys. Ctrl+S asks,
naming both files, and "Перезаписать" is refused with the reason; the keys stay as they were.
Needs root, to make the other user's file and link (uid 4343); skipped otherwise.
    sharedfolder_atspi.py PROGRAM MAKE_SAMPLE"""
import os
import shutil
import subprocess
import sys
import tempfile
import time

import pyatspi

from walk import application, expect, finish, frames, nodes, showing, wait_for

program, make_sample = os.path.abspath(sys.argv[1]), os.path.abspath(sys.argv[2])
OTHER = 4343

if os.geteuid() != 0 or shutil.which('xdotool') is None:
    print('skipped: needs root (to act for another user) and xdotool')
    raise SystemExit(0)


def click(node, settle=0.8):
    e = node.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
    subprocess.run(['xdotool', 'mousemove', str(e.x + e.width // 2), str(e.y + e.height // 2),
                    'click', '1'], check=False)
    time.sleep(settle)


def key(*keys, settle=0.8):
    subprocess.run(['xdotool', 'key'] + list(keys), check=False)
    time.sleep(settle)


def alert_now(app, text_part):
    """The shown message box whose text holds `text_part`, and its text, or nothing."""
    for f in frames(app):
        try:
            if f.getRoleName() not in ('alert', 'dialog') or not showing(f):
                continue
            for n in nodes(f):
                if n.getRoleName() == 'label' and text_part in (n.name or ''):
                    return f, n.name
        except Exception:
            pass
    return None


def alert(app, text_part, seconds=20):
    return wait_for(lambda: alert_now(app, text_part), seconds) or (None, '')


shared = tempfile.mkdtemp()
os.chmod(shared, 0o1777)
home = tempfile.mkdtemp()
keys = os.path.join(home, 'authorized_keys')
key_text = 'ssh-ed25519 AAAA the user own key\n'
with open(keys, 'w') as f:
    f.write(key_text)
os.chmod(keys, 0o600)
subprocess.run([make_sample, shared], check=True)
karv = os.path.join(shared, 'звери.karv')
os.chown(karv, OTHER, OTHER)
os.chmod(karv, 0o666)
env = dict(os.environ, QT_QPA_PLATFORM='xcb', QT_ACCESSIBILITY='1',
           QT_LINUX_ACCESSIBILITY_ALWAYS_ON='1')
proc = subprocess.Popen([program, 'звери.karv'], cwd=shared, env=env,
                        stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
try:
    app = application()
    window = wait_for(lambda: next((f for f in frames(app) if f.name == 'Карв "Звери"'), None), 60) if app else None
    expect(window is not None, 'the other user\'s karv is loaded')
    if window is None:
        sys.exit(1)
    time.sleep(1)
    # The other user swaps the name for a link to the user's keys.
    os.unlink(karv)
    os.symlink(keys, karv)
    os.lchown(karv, OTHER, OTHER)

    e = window.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
    subprocess.run(['xdotool', 'mousemove', str(e.x + e.width // 2), str(e.y + e.height - 20),
                    'click', '1'], check=False)
    time.sleep(0.5)
    key('ctrl+s', settle=1.5)
    save_dialog = lambda: next((f for f in frames(app) if f.name == 'Сохранить как' and showing(f)), None)
    dialog = wait_for(save_dialog, 10)
    if dialog is None:
        # A key lost on a busy machine is pressed once more; an open dialog takes no Ctrl+S.
        key('ctrl+s', settle=1.5)
        dialog = wait_for(save_dialog, 20)
    expect(dialog is not None, 'Ctrl+S on a loaded karv opens the save dialog')
    if dialog is None:
        sys.exit(1)
    # The file name goes in through the accessibility bus once the dialog's name field has
    # the focus, so that a busy machine cannot lose the keys.
    field = wait_for(lambda: next((n for n in nodes(dialog) if n.getRoleName() == 'text'
                                   and n.name == 'Имя файла:'
                                   and n.getState().contains(pyatspi.STATE_FOCUSED)), None), 20)
    expect(field is not None, 'the save dialog\'s name field has the focus')
    if field is None:
        sys.exit(1)
    field.queryEditableText().setTextContents(karv)
    time.sleep(0.5)
    key('Return', settle=1.0)
    # The dialog's own question whether to replace the file is answered Да; then the
    # program's own question comes.
    end = time.time() + 30
    confirmed = False
    while time.time() < end:
        if alert_now(app, 'ведёт теперь не к файлу'):
            break
        if not confirmed and alert_now(app, 'уже существует'):
            key('shift+Tab', 'Return', settle=1.0)
            confirmed = True
        time.sleep(0.3)
    question, text = alert(app, 'ведёт теперь не к файлу')
    expect(question is not None and keys in text and karv in text,
           'the save asks, naming the loaded file and the one the name leads to now: %r' % text)
    if question is None:
        sys.exit(1)
    overwrite = next((n for n in nodes(question) if n.getRoleName() == 'push button'
                      and n.name == 'Перезаписать'), None)
    expect(overwrite is not None, 'the question offers «Перезаписать»')
    if overwrite is not None:
        click(overwrite, settle=1.5)
    refusal, text = alert(app, 'по такой ссылке программа не пишет')
    expect(refusal is not None and 'Карв не сохранён.' in text,
           '«Перезаписать» is refused with the reason: %r' % text)
    with open(keys) as f:
        expect(f.read() == key_text, 'authorized_keys is as it was')
    expect(not os.path.exists(keys + '~') and os.listdir(home) == ['authorized_keys'],
           'nothing was made beside the keys')
    expect(os.path.islink(karv), 'the other user\'s link is left as it is')
finally:
    proc.kill()
    proc.wait()
    shutil.rmtree(shared, ignore_errors=True)
    shutil.rmtree(home, ignore_errors=True)
finish()
