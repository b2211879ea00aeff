#pragma once
// The real main window in tests: shown, with a scripted prompter answering its questions,
// its controls found by their names, and typing that carries any character.

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QStringList>
#include <QTest>
#include <memory>

#include "databox/databox.h"
#include "window/view.h"
#include "support/boxfixture.h"
#include "support/karvbuilder.h"
#include "support/scriptedprompter.h"
#include "support/throughdoor.h"

namespace viewtest {

// Types any text, Cyrillic included, as key presses carrying their characters.
inline void typeText(QWidget* w, const QString& text)
{
    for (QChar c : text) {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(c));
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier, QString(c));
        QApplication::sendEvent(w, &press);
        QApplication::sendEvent(w, &release);
    }
}

struct Window {
    View view;
    ScriptedPrompter* ask = nullptr;

    Window()
    {
        auto prompter = std::make_unique<ScriptedPrompter>();
        ask = prompter.get();
        view.setPrompter(std::move(prompter));
        view.show();
    }

    QPushButton* button(const QString& name) { return view.findChild<QPushButton*>(name); }
    void click(const QString& name) { QTest::mouseClick(button(name), Qt::LeftButton); }
    DataBox* box(int slot) { return view.findChild<DataBox*>(QStringLiteral("Box(%1)").arg(slot)); }
    // The edit line of a box that has one.
    QLineEdit* fras(int slot) { return box(slot)->findChild<QLineEdit*>(); }
    QListWidget* list() { return view.findChild<QListWidget*>(QStringLiteral("KarvList")); }

    // The texts of the entry list, the form row first.
    QStringList items() { return boxtest::itemsOf(list()); }
};

} // namespace viewtest
