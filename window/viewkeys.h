#pragma once
// The keys the main window takes before its controls: the box popup by the Menu key and
// Shift+F10, Alt with an arrow moving a box on the form row, the entry keys that a text
// control would otherwise keep for itself, Alt letters in a Latin layout, and Alt letters
// that no command takes, which never type into a box; Ctrl shortcuts by their key's place under
// a Russian layout alone, and the Alt letters of the window's dialogs in either layout.

#include <QObject>

class QKeyEvent;
class QWidget;
class View;

class ViewKeys : public QObject {
    Q_OBJECT
public:
    explicit ViewKeys(View* view);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The slot of the box that holds `w`, or -1.
    int boxOf(const QWidget* w) const;
    bool belongs(const QWidget* w) const;
    bool keyPress(QWidget* target, QKeyEvent* event);
    // Alt and a letter of a Latin layout: the menu or button marked with the Russian letter of
    // the same key. True when one took it.
    bool altLetter(QChar russian);
    // A letter typed in an open menu of the window, in a Latin layout: given to the menu as the
    // Russian letter of the same key when an item is marked with that one.
    bool menuLetter(QWidget* menu, QKeyEvent* event);
    // Ctrl and a Cyrillic letter, under a layout without Latin letters: the window's shortcut
    // of the Latin letter on that key. True when the key was taken.
    bool ctrlByPlace(QWidget* target, QKeyEvent* event);
    // A dialog or message box of the window, and Alt letters there in the other layout.
    bool asksFor(const QWidget* w) const;
    bool dialogLetter(QWidget* w, QKeyEvent* event);

    View* view_;
    // The Menu key raises a context menu event before its press on some desktops: the press
    // that follows opens nothing more.
    bool menuKeyTaken_ = false;
};
