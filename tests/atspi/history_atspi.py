"""Undo in the real program, driven from outside with real clicks and keys: a karv is saved,
then a title is typed, an entry removed with "Убрать" and a box removed through its popup;
three Ctrl+Z bring all three back, the caption loses its change mark, and "Сохранить как"
writes a file equal byte for byte to the one saved before.
    history_atspi.py PROGRAM MAKE_SAMPLE"""
import os
import sys
import time

import pyatspi

from walk import application, click, expect, finish, frames, keys, named, nodes, sample_window, showing, soon, start_sample, wait_for

program, make_sample = os.path.abspath(sys.argv[1]), os.path.abspath(sys.argv[2])

# X key codes of the virtual screen's keymap.
CONTROL, SHIFT, KEY_S, KEY_Z, RETURN = 37, 50, 39, 52, 36


folder, proc, env = start_sample(program, make_sample)
try:
    app = application()
    window = sample_window(app, wait_for)
    if window is None:
        sys.exit(1)

    def one(role, name, within=None):
        return named(within or window, role, name, wait_for)

    def entries():
        entry_list = one('list', 'Записи')
        return [entry_list.getChildAtIndex(i).name for i in range(entry_list.childCount)]

    def save_as(name):
        keys(CONTROL, SHIFT, KEY_S, settle=1.0)
        dialog = wait_for(lambda: next((f for f in frames(app) if f.getRoleName() == 'dialog' and showing(f)), None))
        if dialog is None:
            return False
        line = wait_for(lambda: next((n for n in nodes(dialog) if n.getRoleName() == 'text'
                                      and n.getState().contains(pyatspi.STATE_FOCUSED)), None))
        if line is None:
            return False
        line.queryEditableText().setTextContents(os.path.join(folder, name))
        time.sleep(0.3)
        keys(RETURN, settle=1.0)
        return wait_for(lambda: os.path.exists(os.path.join(folder, name)), 10) is True

    # Wait for the boxes, then unfix: a loaded karv starts fixed.
    one('text', 'Заметки')
    click(one('push button', 'Фиксировать'))
    for _ in range(3):
        click(one('push button', 'Добавить'))
    expect(soon(lambda: entries() == ['000 Форма', '001 Ёж', '002 Ёж', '003 Ёж']),
           'three entries added: %s' % entries())
    expect(save_as('saved.karv'), 'saved with Сохранить как')
    expect(soon(lambda: not window.name.endswith('*')),
           'the caption has no change mark after the save: %s' % window.name)
    before = entries()

    # A title typed, an entry removed with "Убрать", a box removed through its popup.
    click(one('list', 'Записи').getChildAtIndex(1))
    one('text', 'Имя').queryEditableText().setTextContents('Кот')
    time.sleep(0.5)
    click(one('list', 'Записи').getChildAtIndex(2))
    click(one('push button', 'Убрать'))
    click(one('list', 'Записи').getChildAtIndex(0))
    click(one('text', 'Заметки'), button=3, settle=1.0)
    item = wait_for(lambda: next((n for f in frames(app) for n in nodes(f)
                                  if n.getRoleName() == 'menu item' and n.name == 'Убрать' and showing(n)), None))
    expect(item is not None, 'the box popup offers Убрать')
    if item is not None:
        click(item, settle=1.0)
    expect(soon(lambda: entries() == ['000 Форма', '001 Кот', '002 Ёж']),
           'title typed, entry removed: %s' % entries())
    expect(soon(lambda: not [n for n in nodes(window) if n.name == 'Заметки' and showing(n)]),
           'the box Заметки is gone')
    expect(soon(lambda: window.name.endswith('*')), 'the caption marks the change: %s' % window.name)

    # Three Ctrl+Z, with the pointer (and so the keyboard) over the entry list.
    click(one('list', 'Записи').getChildAtIndex(0))
    for _ in range(3):
        keys(CONTROL, KEY_Z)
    expect(one('text', 'Заметки') is not None, 'the box Заметки is back')
    expect(soon(lambda: entries() == before), 'the entries are back: %s' % entries())
    expect(soon(lambda: window.name == 'Карв "Звери"'),
           'the caption has no change mark: %s' % window.name)
    expect(save_as('again.karv'), 'saved again with Сохранить как')
    with open(os.path.join(folder, 'saved.karv'), 'rb') as a, open(os.path.join(folder, 'again.karv'), 'rb') as b:
        first, second = a.read(), b.read()
    expect(first == second, 'the file saved after the undo equals the one saved before (%d and %d bytes)'
           % (len(first), len(second)))
finally:
    proc.kill()
    proc.wait()

finish()
