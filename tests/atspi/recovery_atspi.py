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
import time


from walk import application, click, expect, finish, frames, named, nodes, sample_window, showing, start_sample, wait_for

program, make_sample = os.path.abspath(sys.argv[1]), os.path.abspath(sys.argv[2])
kept = os.path.join(os.environ['XDG_STATE_HOME'], 'ordolin', 'recovery')


folder, proc, env = start_sample(program, make_sample)
typed = 'Ёж, набранный и не сохранённый'
try:
    app = application()
    window = sample_window(app, wait_for)
    if window is None:
        sys.exit(1)
    named(window, 'text', 'Заметки')
    click(named(window, 'push button', 'Фиксировать'))
    click(named(window, 'push button', 'Добавить'))
    wait_for(lambda: named(window, 'list', 'Записи').childCount == 2)
    click(named(window, 'list', 'Записи').getChildAtIndex(1))
    named(window, 'text', 'Имя').queryEditableText().setTextContents(typed)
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
        click(named(question, 'push button', 'Восстановить'), settle=1.5)
        window = wait_for(lambda: next((f for f in frames(app) if f.name.startswith('Карв "Звери"')), None), 20)
        expect(window is not None and window.name.endswith('*'),
               'the karv is back, marked changed: %s' % (window.name if window else None))
        if window is not None:
            entries = named(window, 'list', 'Записи')
            names = [entries.getChildAtIndex(i).name for i in range(entries.childCount)]
            expect(('001 ' + typed) in names, 'the typed title is back in the entry list: %s' % names)
            line = named(window, 'text', 'Имя')
            text = line.queryText().getText(0, -1) if line else None
            expect(text == typed, 'the box shows the typing: %s' % text)
finally:
    proc.kill()
    proc.wait()

finish()
