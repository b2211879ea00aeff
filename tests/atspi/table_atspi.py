"""The entries table read as a screen reader reads it: F6 opens "Таблица записей" beside the
window, a table on the bus with a column per box (the title first, then the output order,
the box headers as column titles) and a row per entry, every cell one line of its value; a
title typed in the window shows in its cell at once.
    table_atspi.py PROGRAM MAKE_SAMPLE"""
import os
import sys

from walk import application, click, expect, finish, frames, keys, named, nodes, sample_window, showing, soon, start_sample, wait_for

program, make_sample = os.path.abspath(sys.argv[1]), os.path.abspath(sys.argv[2])

# X key codes of the virtual screen's keymap.
F6 = 72


folder, proc, env = start_sample(program, make_sample)
try:
    app = application()
    window = sample_window(app, wait_for)
    if window is None:
        sys.exit(1)

    def one(role, name, within=None):
        return named(within or window, role, name, wait_for)

    one('text', 'Заметки')
    click(one('push button', 'Фиксировать'))
    for _ in range(2):
        click(one('push button', 'Добавить'))
    # F6 with the pointer, and so the keyboard, over the entry list.
    click(one('list', 'Записи').getChildAtIndex(1))
    keys(F6, settle=1.0)
    shown = wait_for(lambda: next((f for f in frames(app) if f.name == 'Таблица записей' and showing(f)), None))
    expect(shown is not None and shown.getRoleName() == 'frame',
           'F6 opens the window Таблица записей: %s' % (shown and shown.getRoleName()))
    if shown is None:
        sys.exit(1)
    table = wait_for(lambda: next((n for n in nodes(shown) if n.getRoleName() == 'table'), None))
    expect(table is not None and table.name == 'Записи карва', 'it holds the table Записи карва')
    if table is None:
        sys.exit(1)
    cells = table.queryTable()
    expect(cells.nRows == 2 and cells.nColumns == 5,
           'a row per entry, a column per box: %d x %d' % (cells.nRows, cells.nColumns))
    titles = [cells.getColumnDescription(c) for c in range(cells.nColumns)]
    expect(titles == ['Имя', 'Заметки', 'Повадки', 'Фото', 'Раздел'],
           'the headers as column titles, the title first: %s' % titles)
    row = [cells.getAccessibleAt(0, c).name for c in range(cells.nColumns)]
    expect(row == ['Ёж', 'колючий', 'спит днём', 'ёж.png', ''],
           'each cell one line: a text its first line, a picture its file name: %s' % row)
    expect(cells.getRowDescription(1) == '002', 'rows are headed by the entry numbers: %s'
           % cells.getRowDescription(1))
    one('text', 'Имя').queryEditableText().setTextContents('Кот')
    expect(soon(lambda: cells.getAccessibleAt(0, 0).name == 'Кот'),
           'a title typed shows in its cell: %s' % cells.getAccessibleAt(0, 0).name)
finally:
    proc.kill()
    proc.wait()

finish()
