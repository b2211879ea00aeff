// Opens the print preview of a home-library karv as cards, the way "Печать…" opens it, and
// saves the preview window as a PNG, to look at the printed cards by eye.
//   printshot OUT.png [table]
#include "window/prompter.h"
#include "window/view.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>
#include <QTimer>

#include <cstdio>

#include "karv/karvfile.h"

namespace {

// The real dialogs, but the choice of what to print made beforehand.
class ChosenPrompter : public QtPrompter {
public:
    ChosenPrompter(QWidget* parent, printlayout::Form form) : QtPrompter(parent), form_(form) {}
    std::optional<PrintChoice> askPrint(const QString&, bool, bool) override
    {
        return PrintChoice{printlayout::What::All, form_};
    }

private:
    printlayout::Form form_;
};

QString writeLibrary(const QDir& dir)
{
    const QChar sep(11);
    karv::KarvState s;
    s.reset();
    s.KarvName = QStringLiteral("Библиотека");
    s.BoxCount = 6;
    s.Format(1) = {karv::KindPhrase, QStringLiteral("Название"), 1, QString(), 200, 150};
    s.Format(2) = {karv::KindPhrase, QStringLiteral("Автор"), 1, QString(), 200, 700};
    s.Format(3) = {karv::KindNumber, QStringLiteral("Год"), 2, QString(), 2200, 700};
    s.Format(4) = {karv::KindPicture, QStringLiteral("Обложка"), 1, QString(), 3600, 150};
    s.Format(5) = {karv::KindText, QStringLiteral("Заметки"), 1, QString(), 200, 1250};
    s.Format(6) = {karv::KindList, QStringLiteral("Полка"), 1, sep, 3600, 2500};
    s.TitleBox = 1;
    struct Book {
        const char *title, *author, *year, *note, *shelf;
    };
    const Book books[] = {
        {"Мастер и Маргарита", "М. А. Булгаков", "1967", "Подарок на день рождения; читали вслух.", "гостиная"},
        {"Война и мир", "Л. Н. Толстой", "1869", "Четыре тома в синем переплёте. Второй том дан почитать соседям и ещё не вернулся, так что на полке его нет.", "кабинет"},
        {"Двенадцать стульев", "И. Ильф, Е. Петров", "1928", "", "гостиная"},
        {"Сказки", "А. С. Пушкин", "1950", "С картинками Билибина.", "детская"},
        {"Тихий Дон", "М. А. Шолохов", "1940", "", "кабинет"},
        {"Ёлка", "сборник", "1999", "Стихи к Новому году.", "детская"},
    };
    dir.mkpath(QStringLiteral("Библиотека"));
    s.EntryCount = 6;
    for (int p = 1; p <= 6; ++p) {
        const Book& b = books[p - 1];
        s.EntryOrder(p) = static_cast<std::int16_t>(p);
        s.Values(p, 1) = QString::fromUtf8(b.title);
        s.Values(p, 2) = QString::fromUtf8(b.author);
        s.Values(p, 3) = QString::fromUtf8(b.year);
        s.Values(p, 5) = QString::fromUtf8(b.note);
        s.Values(p, 6) = sep + QString::fromUtf8(b.shelf);
        if (p % 3 == 0)
            continue;
        QImage cover(90, 128, QImage::Format_RGB32);
        cover.fill(QColor::fromHsv(p * 50, 120, 180));
        QPainter paint(&cover);
        paint.drawRect(6, 6, 77, 115);
        paint.drawText(QRect(8, 8, 74, 110), Qt::AlignCenter | Qt::TextWordWrap, s.Values(p, 1));
        paint.end();
        const QString name = QStringLiteral("%1.png").arg(p);
        cover.save(dir.filePath(QStringLiteral("Библиотека/") + name));
        s.Values(p, 4) = QStringLiteral(".\\Библиотека\\") + name;
    }
    const QString path = dir.filePath(QStringLiteral("библиотека.karv"));
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    f.write(*karvfile::writeKarv(s, Coder()));
    return path;
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: printshot OUT.png [table]\n");
        return 2;
    }
    const QString out = QFileInfo(QString::fromLocal8Bit(argv[1])).absoluteFilePath();
    const bool table = argc > 2 && qstrcmp(argv[2], "table") == 0;
    QTemporaryDir dir;
    QDir::setCurrent(dir.path());
    const QString karv = writeLibrary(QDir(dir.path()));
    View view;
    view.setPrompter(std::make_unique<ChosenPrompter>(
        &view, table ? printlayout::Form::Table : printlayout::Form::Cards));
    view.show();
    view.openAtStart(karv);
    int saved = 1;
    QTimer::singleShot(1500, [&] {
        if (QWidget* preview = QApplication::activeModalWidget()) {
            preview->resize(1000, 900);
            QApplication::processEvents();
            QTimer::singleShot(500, [&, preview] {
                saved = preview->grab().save(out) ? 0 : 1;
                preview->close();
            });
        }
    });
    view.mPrint_Click();
    return saved;
}
