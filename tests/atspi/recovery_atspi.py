"""Nothing typed is lost when the real program is killed: a karv is loaded and a title typed
into it; once the typing is kept aside the program is killed with SIGKILL and started again.
It asks whether to bring the changes of «Звери» back, and "Восстановить" shows the typed title
with the caption's change mark.
    recovery_atspi.py PROGRAM MAKE_SAMPLE"""
import glob
import os
import signal
import subprocess
import sys
import tempfile
import time

import pyatspi

from walk import application, click, expect, finish, frames, nodes, showing, wait_for

program, make_sample = os.path.abspath(sys.argv[1]), os.path.abspath(sys.argv[2])
kept = os.path.join(os.environ['XDG_STATE_HOME'], 'ordolin', 'recovery')


def one(within, role, name):
    return wait_for(lambda: next((n for n in nodes(within)
                                  if n.getRoleName() == role and n.name == name and showing(n)), None))


folder = tempfile.mkdtemp()
subprocess.run([make_sample, folder], check=True)
env = dict(os.environ, QT_QPA_PLATFORM='xcb', QT_ACCESSIBILITY='1',
           QT_LINUX_ACCESSIBILITY_ALWAYS_ON='1')
proc = subprocess.Popen([program, 'звери.karv'], cwd=folder, env=env,
                        stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
typed = 'Ёж, набранный и не сохранённый'
try:
    app = application()
    window = wait_for(lambda: next((f for f in frames(app) if f.name == 'Карв "Звери"'), None), 60) if app else None
    expect(window is not None, 'the karv is loaded: the window is captioned Карв "Звери"')
    if window is None:
        sys.exit(1)
    one(window, 'text', 'Заметки')
    click(one(window, 'push button', 'Фиксировать'))
    click(one(window, 'push button', 'Добавить'))
    wait_for(lambda: one(window, 'list', 'Записи').childCount == 2)
    click(one(window, 'list', 'Записи').getChildAtIndex(1))
    one(window, 'text', 'Имя').queryEditableText().setTextContents(typed)
    expect(wait_for(lambda: glob.glob(os.path.join(kept, '*.note')), 20) is not None,
           'the typing is kept aside in %s' % kept)
    time.sleep(0.5)
finally:
    proc.send_signal(signal.SIGKILL)
    proc.wait()
expect(proc.returncode == -signal.SIGKILL, 'the program was killed outright')

proc = subprocess.Popen([program], cwd=folder, env=env,
                        stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
try:
    app = application()
    question = wait_for(lambda: next((f for f in frames(app) if f.getRoleName() in ('dialog', 'alert') and showing(f)
                                      and any('Найдены несохранённые изменения карва «Звери» от' in (n.name or '')
                                              for n in nodes(f))), None), 60) if app else None
    expect(question is not None, 'the new start asks about the changes of «Звери»')
    if question is not None:
        buttons = sorted(n.name for n in nodes(question) if n.getRoleName() == 'push button')
        expect(buttons == ['Восстановить', 'Позже', 'Удалить'], 'its buttons: %s' % buttons)
        click(one(question, 'push button', 'Восстановить'), settle=1.5)
        window = wait_for(lambda: next((f for f in frames(app) if f.name.startswith('Карв "Звери"')), None), 20)
        expect(window is not None and window.name.endswith('*'),
               'the karv is back, marked changed: %s' % (window.name if window else None))
        if window is not None:
            entries = one(window, 'list', 'Записи')
            names = [entries.getChildAtIndex(i).name for i in range(entries.childCount)]
            expect(('001 ' + typed) in names, 'the typed title is back in the entry list: %s' % names)
            line = one(window, 'text', 'Имя')
            text = line.queryText().getText(0, -1) if line else None
            expect(text == typed, 'the box shows the typing: %s' % text)
finally:
    proc.kill()
    proc.wait()

finish()
