#pragma once
// A prompter for tests: answers every modal question from queues filled in advance and
// records each question it was asked. An empty queue answers as a closed dialog would.

#include <QAction>
#include <QApplication>
#include <QDrag>
#include <QDropEvent>
#include <QList>
#include <QMenu>
#include <QPointer>
#include <QPrinter>
#include <QQueue>
#include <QString>
#include <QStringList>
#include <QTest>
#include <optional>

#include "window/prompter.h"

// What the prompter was asked, in order. Its last() and first() on nothing fail the test that
// asked, with a message, where QList's would end the whole test program.
template <typename T>
class AskedList : public QList<T> {
public:
    const T& last() const { return edge(true); }
    const T& first() const { return edge(false); }

private:
    const T& edge(bool last) const
    {
        if (this->isEmpty()) {
            QTest::qFail("nothing of this kind was asked", __FILE__, __LINE__);
            static const T none{};
            return none;
        }
        return last ? QList<T>::last() : QList<T>::first();
    }
};

class ScriptedPrompter : public Prompter {
public:
    struct Message {
        QString text;
        Buttons buttons;
        QString title = QStringLiteral("Ordolin");
    };
    struct Request {
        QString caption;
        QString label;
        bool masked;
    };
    struct FileRequest {
        bool save;
        QString startDir;
        QString name;
    };

    QQueue<Answer> answers;
    // Answers of the one-line prompt; nothing stands for a prompt closed without OK.
    QQueue<std::optional<QString>> strings;
    // Answers of the order dialog (indexes into the headers); an empty queue keeps the order.
    QQueue<QList<int>> orders;
    // Answers of the fields dialog; an empty queue answers as a closed dialog would.
    QQueue<std::optional<QList<int>>> fields;
    QQueue<std::optional<QString>> files;
    // The objectName of the item to choose in the next popup; empty chooses nothing.
    QQueue<QString> choices;

    // Where the next drag ends: the widget the toolkit delivers the drop to (the client
    // surface, a box, or any other control) and the point in it, in pixels. An empty queue
    // ends the drag without a drop.
    struct Drop {
        QPointer<QWidget> target;
        QPoint pos;
    };
    QQueue<Drop> drops;
    struct DragRecord {
        QSize pixmap;
        QPoint hotSpot;
    };

    AskedList<Message> messages;
    QList<DragRecord> drags;
    AskedList<Request> requests;
    AskedList<FileRequest> fileRequests;
    QList<QMenu*> popups;
    // The captions of each popup's items as it was shown (a popup may be gone afterwards).
    QList<QStringList> popupItems;
    // Where each popup was asked to open, in screen coordinates.
    QList<QPoint> popupPoints;
    QList<QStringList> orderRequests;
    QList<QStringList> fieldRequests;
    int beeps = 0;
    // Answers of the print question; an empty queue answers as a closed dialog would.
    QQueue<std::optional<PrintChoice>> printChoices;
    struct PrintRequest {
        QString title;
        bool entry;
        bool filtered;
    };
    QList<PrintRequest> printRequests;
    // Each preview paints into a PDF file of this name, when one is given; the preview then
    // answers as a printed one.
    QString previewFile;
    int previews = 0;
    std::optional<PrintChoice> askPrint(const QString& title, bool entry, bool filtered) override
    {
        printRequests.append({title, entry, filtered});
        return printChoices.isEmpty() ? std::nullopt : printChoices.dequeue();
    }
    bool printPreview(const std::function<void(QPrinter&)>& paint) override
    {
        ++previews;
        if (previewFile.isEmpty())
            return false;
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(previewFile);
        paint(printer);
        return true;
    }

    Answer message(const QString& text, Buttons buttons) override
    {
        return answer(text, buttons, QStringLiteral("Ordolin"));
    }

    Answer titledMessage(const QString& title, const QString& text, Buttons buttons) override
    {
        return answer(text, buttons, title);
    }

    std::optional<QString> getString(const QString& caption, const QString& label,
                                     bool masked) override
    {
        requests.append({caption, label, masked});
        return strings.isEmpty() ? std::nullopt : strings.dequeue();
    }

    std::optional<QString> openFileName(const QString& startDir, const QString& name) override
    {
        fileRequests.append({false, startDir, name});
        return files.isEmpty() ? std::nullopt : files.dequeue();
    }

    std::optional<QString> saveFileName(const QString& startDir, const QString& name) override
    {
        fileRequests.append({true, startDir, name});
        return files.isEmpty() ? std::nullopt : files.dequeue();
    }

    QAction* popup(QMenu* menu, const QPoint& at) override
    {
        popups.append(menu);
        QStringList captions;
        for (const QAction* a : menu->actions())
            captions << a->text();
        popupItems.append(captions);
        popupPoints.append(at);
        const QString name = choices.isEmpty() ? QString() : choices.dequeue();
        return name.isEmpty() ? nullptr : menu->findChild<QAction*>(name);
    }

    void beep() override { ++beeps; }

    // Delivers the scripted drop as the toolkit would: an enter, then the drop if the
    // target took the enter.
    Qt::DropAction drag(QDrag* d) override
    {
        drags.append({d->pixmap().size(), d->hotSpot()});
        Qt::DropAction done = Qt::IgnoreAction;
        const Drop drop = drops.isEmpty() ? Drop{} : drops.dequeue();
        if (drop.target) {
            QDragEnterEvent enter(drop.pos, Qt::MoveAction, d->mimeData(), Qt::LeftButton,
                                  Qt::NoModifier);
            enter.ignore();
            QApplication::sendEvent(drop.target, &enter);
            if (enter.isAccepted()) {
                QDropEvent dropped(QPointF(drop.pos), Qt::MoveAction, d->mimeData(),
                                   Qt::LeftButton, Qt::NoModifier);
                dropped.ignore();
                QApplication::sendEvent(drop.target, &dropped);
                if (dropped.isAccepted())
                    done = dropped.dropAction();
            }
        }
        d->deleteLater();
        return done;
    }

    QList<int> getOrder(const QStringList& headers) override
    {
        orderRequests.append(headers);
        if (!orders.isEmpty())
            return orders.dequeue();
        QList<int> same;
        for (int i = 0; i < headers.size(); ++i)
            same << i;
        return same;
    }

    std::optional<QList<int>> getFields(const QStringList& headers) override
    {
        fieldRequests.append(headers);
        return fields.isEmpty() ? std::nullopt : fields.dequeue();
    }

    QStringList texts() const
    {
        QStringList all;
        for (const Message& m : messages)
            all << m.text;
        return all;
    }

private:
    Answer answer(const QString& text, Buttons buttons, const QString& title)
    {
        messages.append({text, buttons, title});
        if (!answers.isEmpty())
            return answers.dequeue();
        switch (buttons) {
        case Buttons::Ok: return Answer::Ok;
        case Buttons::YesNo:
        case Buttons::YesNoDefaultNo: return Answer::No;
        case Buttons::YesNoCancel:
        case Buttons::OverwriteSaveAsCancel:
        case Buttons::ShownAllCancel:
        case Buttons::RestoreDeleteLater: return Answer::Cancel;
        }
        return Answer::Cancel;
    }
};
