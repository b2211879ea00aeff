#pragma once
// A prompter for tests: answers every modal question from queues filled in advance and
// records each question it was asked. An empty queue answers as a closed dialog would.

#include <QAction>
#include <QList>
#include <QMenu>
#include <QQueue>
#include <QString>
#include <optional>

#include "karv/prompter.h"

class ScriptedPrompter : public Prompter {
public:
    struct Message {
        QString text;
        Buttons buttons;
    };
    struct Request {
        QString caption;
        bool masked;
    };
    struct FileRequest {
        bool save;
        QString startDir;
        QString name;
    };

    QQueue<Answer> answers;
    QQueue<QString> strings;
    QQueue<std::optional<QString>> files;
    // The objectName of the item to choose in the next popup; empty chooses nothing.
    QQueue<QString> choices;

    QList<Message> messages;
    QList<Request> requests;
    QList<FileRequest> fileRequests;
    QList<QMenu*> popups;
    int beeps = 0;

    Answer message(const QString& text, Buttons buttons) override
    {
        messages.append({text, buttons});
        if (!answers.isEmpty())
            return answers.dequeue();
        switch (buttons) {
        case Buttons::Ok: return Answer::Ok;
        case Buttons::YesNo: return Answer::No;
        case Buttons::YesNoCancel: return Answer::Cancel;
        }
        return Answer::Cancel;
    }

    QString getString(const QString& caption, bool masked) override
    {
        requests.append({caption, masked});
        return strings.isEmpty() ? QString() : strings.dequeue();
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

    QAction* popup(QMenu* menu, const QPoint&) override
    {
        popups.append(menu);
        const QString name = choices.isEmpty() ? QString() : choices.dequeue();
        return name.isEmpty() ? nullptr : menu->findChild<QAction*>(name);
    }

    void beep() override { ++beeps; }

    QStringList texts() const
    {
        QStringList all;
        for (const Message& m : messages)
            all << m.text;
        return all;
    }
};
