"""The boxes' edit controls in the real program, driven from outside with real clicks and keys:
the middle button over each value control with nothing in the X selection pastes nothing and
the program keeps running; in a phrase box Home and Ctrl+Delete delete the first word and
leave the entry, Ctrl+Insert copies a word and Shift+Insert pastes it; in the text area
Ctrl+Up and Ctrl+Down go by paragraph and keep the entry and the focus; "Фиксировать" is a
button whose press, through the accessibility bus, fixes the karv and, again, unfixes it.
    editkeys_atspi.py PROGRAM"""
import os
import subprocess
import sys
import tempfile
import time

import pyatspi

from walk import application, expect, finish, frames, nodes, showing, soon, wait_for

program = os.path.abspath(sys.argv[1])


def click(node, button=1, settle=0.6):
    e = node.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
    subprocess.run(['xdotool', 'mousemove', str(e.x + min(8, e.width // 2)), str(e.y + e.height // 2),
                    'click', str(button)], check=False)
    time.sleep(settle)


def key(*names, settle=0.5):
    subprocess.run(['xdotool', 'key'] + list(names), check=False)
    time.sleep(settle)


def press(node, settle=0.6):
    action = node.queryAction()
    names = [action.getName(i) for i in range(action.nActions)]
    action.doAction(names.index('Press') if 'Press' in names else 0)
    time.sleep(settle)
    return names


def text_of(node):
    t = node.queryText()
    return t.getText(0, t.characterCount)


folder = tempfile.mkdtemp()
env = dict(os.environ, QT_QPA_PLATFORM='xcb', QT_ACCESSIBILITY='1',
           QT_LINUX_ACCESSIBILITY_ALWAYS_ON='1')
proc = subprocess.Popen([program], cwd=folder, env=env,
                        stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
try:
    app = application()
    expect(app is not None, 'the program is on the accessibility bus')
    if app is None:
        sys.exit(1)
    window = wait_for(lambda: next((f for f in frames(app) if (f.name or '').startswith('Карв')), None))

    def one(role, name):
        return wait_for(lambda: next((n for n in nodes(window) if n.getRoleName() == role
                                      and (n.name or '').replace('&', '') == name and showing(n)), None))

    def entries():
        lst = one('list', 'Записи')
        return [lst.getChildAtIndex(i).name for i in range(lst.childCount)] if lst else None

    def fields():
        return [n for n in nodes(window) if n.getRoleName() == 'text' and n.name == 'Новое поле'
                and showing(n)]

    for caption in ('Добавить фразу', 'Добавить текст', 'Добавить список'):
        press(one('push button', caption))
    press(one('push button', 'Добавить'))
    expect(soon(lambda: len(fields()) == 3 and entries() == ['000 Форма', '001 ']),
           'three boxes and an entry: %s' % entries())

    # Nobody owns the X selection on this fresh screen.
    for field in fields():
        before = text_of(field)
        click(field, button=2)
        expect(proc.poll() is None, 'the middle button over a value control leaves the program running')
        if proc.poll() is not None:
            finish()
        expect(text_of(field) == before, 'and pastes nothing into it')

    # The phrase box, the first added, is the title box, and says so.
    phrase = wait_for(lambda: next((f for f in fields() if f.description == 'заглавное поле'), None))
    expect(phrase is not None, 'the phrase box is the title box')
    if phrase is None:
        finish()
    phrase.queryEditableText().setTextContents('один два')
    expect(soon(lambda: entries() == ['000 Форма', '001 один два']), 'the title is typed: %s' % entries())

    def focus_phrase():
        click(phrase)
        if not phrase.getState().contains(pyatspi.STATE_FOCUSED):
            phrase.queryComponent().grabFocus()
        return phrase.getState().contains(pyatspi.STATE_FOCUSED)

    expect(wait_for(focus_phrase, 20) is True, 'the phrase box has the focus')
    key('Home')
    key('ctrl+Delete')
    expect(soon(lambda: text_of(phrase) == 'два'), 'Home, Ctrl+Delete deletes the first word: %r'
           % text_of(phrase))
    expect(soon(lambda: entries() == ['000 Форма', '001 два']), 'and the entry stays: %s' % entries())
    key('Home')
    key('shift+End')
    key('ctrl+Insert')
    key('End')
    key('shift+Insert')
    expect(soon(lambda: text_of(phrase) == 'двадва'),
           'Ctrl+Insert copies the word and Shift+Insert pastes it: %r' % text_of(phrase))
    expect(soon(lambda: entries() == ['000 Форма', '001 двадва']),
           'no entry is added: %s' % entries())

    # In the text area Ctrl+Up and Ctrl+Down go by paragraph; the entry stays, and so does the
    # focus: Shift+Delete then cuts from the note, not from the title.
    area = next((f for f in fields() if f.queryComponent().getExtents(pyatspi.DESKTOP_COORDS).height > 40), None)
    expect(area is not None, 'the text area is on the bus')
    if area is not None:
        area.queryEditableText().setTextContents('первый\nвторой')
        time.sleep(0.5)

        def focus_area():
            click(area)
            if not area.getState().contains(pyatspi.STATE_FOCUSED):
                area.queryComponent().grabFocus()
            return area.getState().contains(pyatspi.STATE_FOCUSED)

        expect(wait_for(focus_area, 20) is True, 'the text area has the focus')
        key('ctrl+End')
        key('ctrl+Up')
        key('ctrl+Up')
        key('ctrl+shift+Down')
        key('shift+Delete')
        expect(soon(lambda: text_of(area) == 'второй'),
               'Ctrl+Up twice and Ctrl+Shift+Down select the first paragraph, Shift+Delete cuts it: %r'
               % text_of(area))
        expect(text_of(phrase) == 'двадва' and entries() == ['000 Форма', '001 двадва'],
               'the title and the entries stay: %s' % entries())

    locker = one('push button', 'Фиксировать')
    expect(locker is not None, 'Фиксировать is a push button on the bus')
    if locker is not None:
        names = press(locker)
        expect('Press' in names and 'Toggle' not in names, 'its action is Press: %s' % names)
        add = one('push button', 'Добавить фразу')
        expect(soon(lambda: not add.getState().contains(pyatspi.STATE_ENABLED)),
               'pressed through the bus, it fixes the karv')
        press(locker)
        expect(soon(lambda: add.getState().contains(pyatspi.STATE_ENABLED)),
               'pressed again, it unfixes the karv')
    expect(proc.poll() is None, 'the program is still running')
finally:
    proc.kill()
    proc.wait()
finish()
