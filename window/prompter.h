#pragma once
// The one seam through which the main window asks every modal question: message boxes,
// the one-line prompt, the file dialogs, popup menus and the beep. The program uses the
// Qt dialogs; tests put a scripted prompter in their place.

#include <QList>
#include <QPoint>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

#include "output/printlayout.h"

class QAction;
class QDrag;
class QMenu;
class QPrinter;
class QWidget;
class Inp;
class orderen;

class Prompter {
public:
    // OverwriteSaveAsCancel: "Перезаписать" answers Yes, "Сохранить как" No.
    // RestoreDeleteLater: "Восстановить" answers Yes, "Удалить" No, "Позже" Cancel.
    // ShownAllCancel: "Показанные" answers Yes, "Все" No.
    // YesNoDefaultNo: Да and Нет with Нет the default, for a question whose Да cannot be undone.
    enum class Buttons {
        Ok, YesNo, YesNoCancel, OverwriteSaveAsCancel, RestoreDeleteLater, ShownAllCancel,
        YesNoDefaultNo
    };
    enum class Answer { Ok, Yes, No, Cancel };

    virtual ~Prompter() = default;

    // A message box titled "Ordolin" without an icon, its text shown as plain text; the first
    // button is the default, but for OverwriteSaveAsCancel, where it is "Отмена".
    virtual Answer message(const QString& text, Buttons buttons) = 0;
    // The same with a title of its own in place of "Ordolin", for a box that asks.
    virtual Answer titledMessage(const QString& title, const QString& text, Buttons buttons) = 0;
    // The one-line prompt with a label saying what it asks: the text confirmed with OK, or
    // nothing when it was closed any other way (the caller then changes nothing).
    virtual std::optional<QString> getString(const QString& caption, const QString& label,
                                             bool masked) = 0;
    // The chosen full path, or nothing when the dialog was cancelled.
    virtual std::optional<QString> openFileName(const QString& startDir, const QString& name) = 0;
    virtual std::optional<QString> saveFileName(const QString& startDir, const QString& name) = 0;
    // The chosen item of a popup menu at a global position, or null.
    virtual QAction* popup(QMenu* menu, const QPoint& globalPos) = 0;
    virtual void beep() = 0;
    // Runs a drag of a box to its end; the window's drop handlers act on the drop, which
    // ends the drag. Returns the action the drop took.
    virtual Qt::DropAction drag(QDrag* drag) = 0;

    // The output order dialog in order mode, given the box headers in output order: the
    // order as the user left it, as indexes into `headers`. It has no cancel.
    virtual QList<int> getOrder(const QStringList& headers) = 0;
    // The same dialog in fields mode: the indexes of the chosen lines when it was closed
    // with OK (possibly none), or nothing when it was closed any other way.
    virtual std::optional<QList<int>> getFields(const QStringList& headers) = 0;
    // What to print or write to PDF: which entries and how laid out; nothing when closed.
    // `entry`: an entry is shown, so "this entry" can be chosen; `filtered`: the filter
    // hides some.
    struct PrintChoice {
        printlayout::What what = printlayout::What::All;
        printlayout::Form form = printlayout::Form::Cards;
    };
    virtual std::optional<PrintChoice> askPrint(const QString&, bool, bool) { return std::nullopt; }
    // The print preview of what `paint` draws on the printer; printing from it as the user
    // chooses there. False when nothing was printed.
    virtual bool printPreview(const std::function<void(QPrinter&)>&) { return false; }
};

// The real dialogs, owned by `parent` (the main window).
class QtPrompter : public Prompter {
public:
    explicit QtPrompter(QWidget* parent);
    ~QtPrompter() override;

    Answer message(const QString& text, Buttons buttons) override;
    Answer titledMessage(const QString& title, const QString& text, Buttons buttons) override;
    std::optional<QString> getString(const QString& caption, const QString& label,
                                     bool masked) override;
    std::optional<QString> openFileName(const QString& startDir, const QString& name) override;
    std::optional<QString> saveFileName(const QString& startDir, const QString& name) override;
    QAction* popup(QMenu* menu, const QPoint& globalPos) override;
    void beep() override;
    Qt::DropAction drag(QDrag* drag) override;
    QList<int> getOrder(const QStringList& headers) override;
    std::optional<QList<int>> getFields(const QStringList& headers) override;
    std::optional<PrintChoice> askPrint(const QString& title, bool entry, bool filtered) override;
    bool printPreview(const std::function<void(QPrinter&)>& paint) override;

    // The prompt dialog, created on first use and then kept.
    Inp* inp();
    // The output order dialog, created on first use and then kept.
    orderen* order();

private:
    std::optional<QString> fileName(bool save, const QString& startDir, const QString& name);

    QWidget* parent_;
    QPointer<Inp> inp_;
    QPointer<orderen> order_;
};
