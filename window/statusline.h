#pragma once
// The status bar under the main window: a few seconds of what a command found or did, and
// beside it, always, the state of the karv: fixed or being edited, the number of entries and
// whether the form row is shown. A screen reader reads every field's text, and hears each
// message told: the message is a label of its own whose name is the message.

#include <QObject>
#include <QString>

class QLabel;
class QStatusBar;
class QTimer;
class View;

class StatusLine : public QObject {
    Q_OBJECT
public:
    // How long a told text stays, in milliseconds.
    static constexpr int ShownFor = 6000;

    StatusLine(View* view, QStatusBar* bar);

    // Shows `text` for ShownFor; the last text told stays readable by tests.
    void tell(const QString& text);
    // Takes the message away at once.
    void clear();
    // The text shown at the moment, empty when it has gone.
    QString shown() const;
    // Rewrites the state fields where the karv has changed since they were written.
    void follow();
    // The three state fields as they read now, for tests: "Редактирование", "Записей: 3",
    // "Форма" (empty while an entry is shown).
    QString editText() const;
    QString entriesText() const;
    QString formText() const;
    // The label of the messages.
    QLabel* message() const { return message_; }

private:
    View* view_;
    QStatusBar* bar_;
    QLabel* message_;
    QTimer* gone_;
    QLabel* edit_;
    QLabel* entries_;
    QLabel* form_;
};
