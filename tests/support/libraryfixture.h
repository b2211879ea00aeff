#pragma once
// A small home library made on the real window as a user makes it, and its entries table.

#include <QAbstractItemModel>
#include <QTableView>
#include <QTemporaryDir>

#include "support/layoutfixture.h"
#include "window/entrytable.h"

namespace librarytest {

inline const QChar Sep(11);

// A small home library, made as a user makes it: the boxes by their buttons (the first
// phrase box the title), the entries by "Добавить" and typing into the boxes.
struct Library : layouttest::Window {
    // Slots: 0 Название (title), 1 Автор, 2 Год (number), 3 Жанры (list), 4 Заметки (text),
    // 5 Обложка (picture).
    Library()
    {
        const std::pair<const char*, const char*> boxes[] = {
            {"Название", "AddFrase"}, {"Автор", "AddFrase"}, {"Год", "AddNum"},
            {"Жанры", "AddList"},     {"Заметки", "AddText"}, {"Обложка", "AddPic"}};
        for (const auto& [header, button] : boxes) {
            view.HeadNam()->setText(QString::fromUtf8(header));
            click(QString::fromLatin1(button));
        }
        book({"Война и мир", "Толстой", "1869", Sep + QStringLiteral("роман") + Sep + "эпопея",
              "Четыре тома\r\nи эпилог", ".\\New\\war.jpg"});
        book({"Вишнёвый сад", "Чехов", "1904", Sep + QStringLiteral("пьеса"), "", ""});
        book({"Анна Каренина", "Толстой", "", Sep + QStringLiteral("роман"), "", ""});
        book({"Бесы", "Достоевский", "872", Sep, "", ""});
        // Saved, as a user would save it: the karv counts as unchanged from here on.
        ask->files.enqueue(saved.filePath(QStringLiteral("library.karv")));
        view.mSaveAs_Click();
        ask->fileRequests.clear();
    }

    QTemporaryDir saved;

    void book(const QStringList& values)
    {
        view.selectPosition(view.state().EntryCount);
        click(QStringLiteral("AddKarv"));
        for (int slot = 0; slot < values.size(); ++slot)
            box(slot)->setData(values.at(slot));
    }

    EntryTable* open()
    {
        view.mTable_Click();
        return view.entryTable();
    }

    static QStringList column(const EntryTable* t, int c)
    {
        const QAbstractItemModel* m = t->table()->model();
        QStringList out;
        for (int r = 0; r < m->rowCount(); ++r)
            out << m->index(r, c).data().toString();
        return out;
    }
    QStringList headers(const EntryTable* t)
    {
        const QAbstractItemModel* m = t->table()->model();
        QStringList out;
        for (int c = 0; c < m->columnCount(); ++c)
            out << m->headerData(c, Qt::Horizontal).toString();
        return out;
    }
    QStringList titles()
    {
        QStringList out;
        const karv::KarvState& s = view.state();
        for (int p = 1; p <= s.EntryCount; ++p)
            out << s.Values(s.EntryOrder(p), 1);
        return out;
    }
};

} // namespace librarytest
