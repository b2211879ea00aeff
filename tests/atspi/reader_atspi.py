"""What a screen reader meets in the real window, under a window manager with a Russian
keyboard layout alone (`setxkbmap ru`; an X server that refuses to change its keymap keeps the
Latin one, and the check says so and goes on with it), read and driven through the
accessibility bus and real keys: the status bar's fields read as their texts, a «Не найдено» message is a label the
bus hears; the filter line is found by its name and typed into, and leaving the shown entry
out it shows the first match; a click into a note that has the focus places the caret, so
typing keeps the note; Ctrl+Z (the key of Я here) takes back a typed title.
    reader_atspi.py PROGRAM MAKE_SAMPLE"""
import os
import shutil
import subprocess
import sys
import time

import pyatspi
from gi.repository import GLib

import walk
from walk import application, click, expect, finish, frames, keys, named, nodes, sample_window, showing, start_sample

program, make_sample = os.path.abspath(sys.argv[1]), os.path.abspath(sys.argv[2])

# X key codes of the virtual screen's keymap; under `ru` the letter keys carry Cyrillic.
CONTROL, RETURN, END = 37, 36, 115
KEY_Z = 52                  # Я
KEY_G, KEY_GRAVE = 42, 49   # П, Ё
KEY_D, KEY_O = 40, 32       # В, Щ
KEY_A = 38                  # Ф


def pump():
    """Hands the events that came over the bus to their listeners."""
    context = GLib.MainContext.default()
    while context.pending():
        context.iteration(False)


def wait_for(find, seconds=15):
    return walk.wait_for(find, seconds, between=pump)


def soon(check, seconds=10):
    return walk.soon(check, seconds, between=pump)


def text_of(node):
    try:
        t = node.queryText()
        return t.getText(0, t.characterCount)
    except Exception:
        return None


for tool in ('openbox', 'setxkbmap'):
    if shutil.which(tool) is None:
        print('FAIL %s is needed (scripts/setup.sh installs it)' % tool)
        sys.exit(1)
subprocess.run(['setxkbmap', 'ru'], check=True)
keymap = subprocess.run(['setxkbmap', '-query'], capture_output=True, text=True).stdout
russian = any(line.split() == ['layout:', 'ru'] for line in keymap.splitlines())
if not russian:
    print('NOTE the X server kept its Latin keymap (setxkbmap ru was refused): '
          'the keys below are those of the Latin layout')
# The letters the keys type now.
typed_a = 'ф' if russian else 'a'
filter_keys, filter_text = ((KEY_G, KEY_GRAVE), 'пё') if russian else ((KEY_D, KEY_O), 'do')
wm = subprocess.Popen(['openbox'], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
time.sleep(0.5)
folder, proc, env = start_sample(program, make_sample)
heard = []


def on_name(event):
    try:
        heard.append((event.source.getRoleName(), event.source.name))
    except Exception:
        pass


try:
    app = application()
    window = sample_window(app, wait_for)
    if window is None:
        sys.exit(1)

    def one(role, name, within=None):
        return named(within or window, role, name, wait_for)

    def entry_list():
        return one('list', 'Записи')

    def shown_entries():
        entries = entry_list()
        return [entries.getChildAtIndex(i).name for i in range(entries.childCount)
                if showing(entries.getChildAtIndex(i))]

    # The status bar's fields: their names label them, their texts say the state.
    bar = one('status bar', 'Строка состояния')
    expect(bar is not None, 'the status bar is on the bus')
    field = lambda name: one('label', name, bar) if bar else None
    expect(soon(lambda: text_of(field('Состояние карва')) == 'Зафиксирован'),
           'the state field reads «Зафиксирован»: %r' % text_of(field('Состояние карва')))
    expect(soon(lambda: text_of(field('Число записей')) == 'Записей: 0'),
           'the entry count reads «Записей: 0»: %r' % text_of(field('Число записей')))
    expect(soon(lambda: text_of(field('Строка формы')) == 'Форма'),
           'the form field reads «Форма»: %r' % text_of(field('Строка формы')))

    # Unfixed, three entries, titled Кот, Пёс (dog), Ёж.
    one('text', 'Заметки')
    click(one('push button', 'Фиксировать'))
    expect(soon(lambda: text_of(field('Состояние карва')) == 'Редактирование'),
           'the state field follows: %r' % text_of(field('Состояние карва')))
    for _ in range(3):
        click(one('push button', 'Добавить'))
    for i, title in enumerate(['Кот', 'Пёс (dog)', 'Ёж'], start=1):
        click(entry_list().getChildAtIndex(i))
        one('text', 'Имя').queryEditableText().setTextContents(title)
        time.sleep(0.3)
    expect(soon(lambda: shown_entries() == ['000 Форма', '001 Кот', '002 Пёс (dog)', '003 Ёж']),
           'three entries: %s' % shown_entries())
    expect(soon(lambda: text_of(field('Число записей')) == 'Записей: 3'),
           'the entry count follows: %r' % text_of(field('Число записей')))

    # «Не найдено» from the title search: a label named by the message, its change heard.
    pyatspi.Registry.registerEventListener(on_name, 'object:property-change:accessible-name')
    click(one('push button', 'Найти'), settle=1.0)
    dialog = wait_for(lambda: next((f for f in frames(app) if f.getRoleName() == 'dialog' and showing(f)), None))
    line = wait_for(lambda: next((n for n in nodes(dialog) if n.getRoleName() == 'text'), None)) if dialog else None
    expect(line is not None, 'Найти asks for the text')
    if line is not None:
        line.queryEditableText().setTextContents('Чехов')
        time.sleep(0.3)
        keys(RETURN, settle=1.0)
    said = 'Не найдено: «Чехов»'
    message = wait_for(lambda: next((n for n in nodes(bar) if n.getRoleName() == 'label' and n.name == said), None))
    expect(message is not None, 'the message is a label on the bus named «%s»' % said)
    expect(soon(lambda: ('label', said) in heard),
           'the bus told the new name of the message: %s' % heard[-3:])
    pyatspi.Registry.deregisterEventListener(on_name, 'object:property-change:accessible-name')

    # The filter line, typed into with entry 3 (Ёж) shown: «пё» (or «do») leaves it out, and
    # entry 2 is shown.
    click(entry_list().getChildAtIndex(3))
    filter_line = one('text', 'Фильтр')
    expect(filter_line is not None, 'the filter line is on the bus as «Фильтр»')
    if filter_line is not None:
        click(filter_line)
        for k in filter_keys:
            keys(k)
        expect(soon(lambda: text_of(filter_line) == filter_text),
               'typed into the filter line: %r' % text_of(filter_line))
        expect(soon(lambda: shown_entries() == ['000 Форма', '002 Пёс (dog)']),
               'only the match is listed: %s' % shown_entries())
        expect(soon(lambda: text_of(one('text', 'Имя')) == 'Пёс (dog)'),
               'the first match is shown: %r' % text_of(one('text', 'Имя')))

    # A click into the note that has the focus places the caret: the key typed adds to it.
    note = one('text', 'Заметки')
    before = text_of(note)
    click(note)
    click(note, at=lambda e: (e.x + e.width // 3, e.y + 8))
    keys(KEY_A)
    after = text_of(note)
    expect(after is not None and len(after) == len(before) + 1 and typed_a in after
           and after.replace(typed_a, '', 1) == before,
           'the note keeps its text and takes the letter: %r -> %r' % (before, after))

    # With `ru` alone, Ctrl+Z takes back a title typed.
    title = one('text', 'Имя')
    click(title)
    keys(END)
    keys(KEY_A)
    expect(soon(lambda: text_of(one('text', 'Имя')) == 'Пёс (dog)' + typed_a),
           'the title typed: %r' % text_of(one('text', 'Имя')))
    keys(CONTROL, KEY_Z)
    expect(soon(lambda: text_of(one('text', 'Имя')) == 'Пёс (dog)'),
           'Ctrl+Z under %s takes it back: %r' % ('ru alone' if russian else 'the Latin layout',
                                                  text_of(one('text', 'Имя'))))
finally:
    proc.kill()
    proc.wait()
    wm.kill()
    wm.wait()

finish()
