"""The boxes of the real window as a screen reader reads them over the accessibility bus:
each header labels its field (labelled-by and label-for), the title box says that it is the
title, and the picture is an image described by its file name. The window is started with
a karv file named on its command line, relative to the folder it starts in.
    boxes_atspi.py PROGRAM MAKE_SAMPLE"""
import os
import sys
import time

import pyatspi

from walk import expect, finish, nodes, start_sample

program, make_sample = os.path.abspath(sys.argv[1]), os.path.abspath(sys.argv[2])


def targets(node, relation):
    found = []
    for r in node.getRelationSet():
        if r.getRelationType() == relation:
            found += [r.getTarget(i) for i in range(r.getNTargets())]
    return found


def described(nodes_):
    return [(n.getRoleName(), n.name) for n in nodes_]


def find_window(title, seconds=20):
    desktop = pyatspi.Registry.getDesktop(0)
    end = time.time() + seconds
    while time.time() < end:
        for i in range(desktop.childCount):
            app = desktop.getChildAtIndex(i)
            if app is None or (app.name or '') != 'Ordolin':
                continue
            for j in range(app.childCount):
                frame = app.getChildAtIndex(j)
                if frame is not None and frame.name == title:
                    return frame
        time.sleep(0.2)
    return None


folder, proc, env = start_sample(program, make_sample)
try:
    # A first start on a busy machine (cold caches, a suite running beside it) can take
    # long: wait for the window, then for its boxes to reach the bus, before checking.
    window = find_window('Карв "Звери"', seconds=60)
    expect(window is not None, 'the karv named at start is loaded: the window is captioned Карв "Звери"')
    if window is None:
        sys.exit(1)

    def by(role, name):
        return [n for n in everything if n.getRoleName() == role and n.name == name]

    end = time.time() + 30
    while True:
        time.sleep(0.5)
        everything = nodes(window, stop=('list', 'table', 'tree'), limit=20)
        if (by('text', 'Имя') and by('image', 'Фото') and by('label', 'Раздел')) or time.time() > end:
            break

    for header, title in (('Имя', True), ('Заметки', False), ('Повадки', False)):
        fields = by('text', header)
        expect(len(fields) == 1, 'one field named %s' % header)
        if not fields:
            continue
        field = fields[0]
        labels = targets(field, pyatspi.RELATION_LABELLED_BY)
        expect(described(labels) == [('label', header)],
               'field %s is labelled by its header: %s' % (header, described(labels)))
        if labels:
            expect(described(targets(labels[0], pyatspi.RELATION_LABEL_FOR)) == [('text', header)],
                   'header %s is the label for its field' % header)
        want = 'заглавное поле' if title else ''
        expect(field.description == want, 'field %s describes itself as %r: %r' % (header, want, field.description))

    images = by('image', 'Фото')
    expect(len(images) == 1, 'the picture box shows an image named Фото')
    if images:
        expect(images[0].description == 'ёж.png',
               'the image is described by its file name: %r' % images[0].description)
        frame = images[0].parent
        expect(described(targets(frame, pyatspi.RELATION_LABELLED_BY)) == [('label', 'Фото')],
               'the picture is labelled by its header')

    word = by('label', 'Раздел')
    expect(len(word) == 1 and not targets(word[0], pyatspi.RELATION_LABEL_FOR),
           'a word box is a header alone and labels nothing')
finally:
    proc.kill()
    proc.wait()

finish()
