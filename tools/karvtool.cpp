// karvtool: a karv file seen from the command line, without the window. Reads the file
// through the program's own reader and writes only to the standard output; the one karv it
// writes is a new one made from a CSV table, never over an existing file.
//   karvtool export FILE.karv --csv|--spreadsheet|--json [--damaged]
//   karvtool check FILE.karv
//   karvtool import FILE.csv --to NEW.karv [--name NAME] [--encoding utf-8|cp1251]
//   karvtool pdf FILE.karv --to OUT.pdf [--cards|--table] [--shown-filter TEXT]
//   karvtool --help
#include <QByteArray>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QString>
#include <QStringList>

#include <cstdio>
#include <new>
#include <optional>

#include "coder/coder.h"
#include "karv/csvimport.h"
#include "karv/karvcheck.h"
#include "karv/karvexport.h"
#include "karv/karvfile.h"
#include "karv/karvinput.h"
#include "karv/karvstate.h"
#include "karv/savefile.h"
#include "karv/textborder.h"
#include "karv/nativename.h"
#include "karv/lockpass.h"
#include "databox/picturefile.h"
#include "output/findall.h"
#include "output/karvprint.h"

namespace {

constexpr int ExitOk = 0;
constexpr int ExitFailed = 1;
constexpr int ExitUsage = 2;

const char* const HelpText =
    "karvtool — файл карва без окна программы: выгрузка записей и проверка файла.\n"
    "Файл читается так же, как его читает Ordolin, и не меняется.\n"
    "\n"
    "  karvtool export ФАЙЛ.karv --csv    записи таблицей CSV: UTF-8 с меткой порядка\n"
    "                                     байтов, первая строка — заглавия полей, по столбцу\n"
    "                                     на поле в порядке вывода, картинка — путём к файлу;\n"
    "                                     пункты списка — в одной ячейке через «; » (точка\n"
    "                                     с запятой и пробел), так что пункт, в котором сам\n"
    "                                     есть «; », от двух пунктов не отличить: где это\n"
    "                                     важно, берите --json; значения — точно как в\n"
    "                                     карве, для программ и для import\n"
    "  karvtool export ФАЙЛ.karv --spreadsheet\n"
    "                                     то же для электронной таблицы (Excel, LibreOffice\n"
    "                                     Calc): перед значением, которое начинается с =, +,\n"
    "                                     -, @, табуляции или возврата каретки, ставится\n"
    "                                     апостроф ('), чтобы таблица показала его текстом,\n"
    "                                     а не выполнила как формулу; открывать в таблице —\n"
    "                                     только такой файл\n"
    "  karvtool export ФАЙЛ.karv --json   карв в JSON (UTF-8): имя, формат, поля в порядке\n"
    "                                     вывода и записи; список — массивом пунктов\n"
    "      --damaged                      выгрузить и повреждённый файл, сколько его\n"
    "                                     читается; без этого ключа выгрузка повреждённого\n"
    "                                     файла не делается (код выхода 1), с ним делается\n"
    "                                     с предупреждением в stderr (код выхода 0)\n"
    "  karvtool check ФАЙЛ.karv           цел ли файл: формат, число полей и записей и\n"
    "                                     первая повреждённая строка; код выхода 0, если\n"
    "                                     файл цел, и 1, если нет или его не прочесть\n"
    "  karvtool import ТАБЛИЦА.csv --to НОВЫЙ.karv [--name ИМЯ] [--encoding utf-8|cp1251]\n"
    "                                     новый карв из таблицы CSV: первая строка — заглавия,\n"
    "                                     по полю на столбец (первый — заглавный), по записи\n"
    "                                     на строку; кодировка (UTF-8 или Windows-1251) и\n"
    "                                     разделитель (запятая или точка с запятой)\n"
    "                                     определяются сами; имя карва — по имени таблицы,\n"
    "                                     если не дано; существующий файл не заменяется\n"
    "  karvtool pdf ФАЙЛ.karv --to ВЫВОД.pdf [--cards|--table] [--shown-filter ТЕКСТ]\n"
    "                                     записи в PDF на листах A4: карточками, как они\n"
    "                                     стоят в окне (--cards, так и без ключа), или\n"
    "                                     таблицей полей в порядке вывода (--table); с\n"
    "                                     --shown-filter — только записи, которые фильтр\n"
    "                                     с этим текстом показывает; картинки ищутся в\n"
    "                                     текущей папке и в папке файла карва\n"
    "  karvtool --help                    эта справка\n"
    "\n"
    "Вывод идёт на стандартный вывод. Карву старого формата (без строки версии) имя\n"
    "даётся по имени файла: с ним путь картинок.\n";

void print(FILE* to, const QString& text)
{
    const QByteArray bytes = text.toUtf8();
    std::fwrite(bytes.constData(), 1, static_cast<std::size_t>(bytes.size()), to);
}

void printBytes(const QByteArray& bytes)
{
    std::fwrite(bytes.constData(), 1, static_cast<std::size_t>(bytes.size()), stdout);
}

int usage(const QString& problem)
{
    print(stderr, QStringLiteral("karvtool: %1\nСправка: karvtool --help\n").arg(problem));
    return ExitUsage;
}

// Why a file is not read, for the command line.
QString refusalText(karvinput::Refusal r)
{
    using karvinput::Refusal;
    switch (r) {
    case Refusal::CannotOpen: return QStringLiteral("файл не открыть");
    case Refusal::NotRegular: return QStringLiteral("не обычный файл");
    case Refusal::TooLarge:
        return QStringLiteral("файл больше %1, такого карва не бывает").arg(karvinput::MaxFileText);
    case Refusal::OutOfMemory: return QStringLiteral("не хватает памяти, чтобы прочитать файл");
    case Refusal::ReadError: return QStringLiteral("файл не прочитать");
    case Refusal::NotAKarv: break;
    }
    return QStringLiteral("не файл карва");
}

// The bytes of the file as the program lets them in: a regular file of a karv's size that
// plainly holds a karv; otherwise the reason.
struct Input {
    QByteArray bytes;
    std::optional<karvinput::Refusal> refusal;
};

Input readInput(const QString& path, const Coder& cod)
{
    karvinput::FileBytes file = karvinput::readFileBytes(path);
    if (!file.refusal && !karvinput::looksLikeKarv(file.bytes, cod))
        file.refusal = karvinput::Refusal::NotAKarv;
    return {std::move(file.bytes), file.refusal};
}

struct Loaded {
    karv::KarvState state;
    karvfile::FileFormat format = karvfile::FileFormat::Current;
    std::size_t dropped = 0;   // places where loading dropped characters
    bool lockDamaged = false;  // the lock line was a damaged hash and is dropped
};

// The karv as the program loads it, cleaned as the program cleans it. A file of the older
// format has no name of its own; it gets the file's name, as the program would ask the
// user for one.
Loaded load(const QByteArray& bytes, const QString& path, const Coder& cod)
{
    Loaded l;
    l.state.reset();
    l.format = karvfile::readKarv(bytes, l.state, cod,
                                  [&path] {
                                      return QFileInfo(nativename::shown(path)).completeBaseName();
                                  });
    l.lockDamaged = lockpass::dropDamaged(l.state.LockPass).has_value();
    l.dropped = karvinput::cleanLoaded(l.state, l.format == karvfile::FileFormat::Current).size();
    return l;
}

QString damageText(const karvfile::Damage& d)
{
    return QStringLiteral("строка: %1 (%2): %3").arg(d.line).arg(d.field, d.problem);
}

// A damaged file is exported only when asked for with --damaged, and then with a warning:
// its blank or missing values would otherwise pass for the karv's own.
enum class Form { Csv, Spreadsheet, Json };

int exportKarv(const QString& path, Form form, bool damagedToo)
{
    const Coder cod;
    const Input in = readInput(path, cod);
    if (in.refusal) {
        print(stderr, QStringLiteral("karvtool: «%1»: %2\n")
                          .arg(nativename::shown(path), refusalText(*in.refusal)));
        return ExitFailed;
    }
    if (const std::optional<karvfile::Damage> damage = karvfile::findDamage(in.bytes, cod)) {
        if (!damagedToo) {
            print(stderr, QStringLiteral("karvtool: «%1»: файл повреждён; первая повреждённая %2.\n"
                                         "Ничего не выгружено. Выгрузить то, что читается, можно "
                                         "с ключом --damaged.\n")
                              .arg(path, damageText(*damage)));
            return ExitFailed;
        }
        print(stderr, QStringLiteral("karvtool: «%1»: файл повреждён; первая повреждённая %2.\n"
                                     "Выгружено то, что читается; значения после повреждения могут "
                                     "быть пустыми или неверными.\n")
                          .arg(path, damageText(*damage)));
    }
    const Loaded l = load(in.bytes, path, cod);
    printBytes(form == Form::Json ? karvexport::toJson(l.state, l.format)
                                  : karvexport::toCsv(l.state, form == Form::Spreadsheet
                                                                   ? karvexport::Cells::Spreadsheet
                                                                   : karvexport::Cells::Exact));
    // An export that did not reach its file (a full disk) is no success.
    if (std::fflush(stdout) != 0 || std::ferror(stdout)) {
        print(stderr, QStringLiteral("karvtool: вывод не записан до конца\n"));
        return ExitFailed;
    }
    return ExitOk;
}

int checkKarv(const QString& path)
{
    print(stdout, QStringLiteral("Файл: %1\n").arg(nativename::shown(path)));
    const Coder cod;
    const Input in = readInput(path, cod);
    if (in.refusal) {
        print(stdout, QStringLiteral("Цел: нет (%1)\n").arg(refusalText(*in.refusal)));
        return ExitFailed;
    }
    const Loaded l = load(in.bytes, path, cod);
    if (l.format == karvfile::FileFormat::Current) {
        print(stdout, QStringLiteral("Формат: %1\n").arg(karvfile::CurrentFormatNumber));
        print(stdout, QStringLiteral("Карв: «%1»\n").arg(l.state.KarvName));
    } else {
        print(stdout, QStringLiteral("Формат: 0 (старый, без строки версии и имени)\n"));
    }
    print(stdout, QStringLiteral("Полей: %1\nЗаписей: %2\n").arg(l.state.BoxCount).arg(l.state.EntryCount));
    const int lockLine = karvfile::lockLine(in.bytes, cod);
    const QString lockWhere = lockLine > 0 ? QStringLiteral(" (строка %1)").arg(lockLine) : QString();
    if (l.lockDamaged)
        print(stdout, QStringLiteral("Пароль: строка повреждена, программа загрузит карв без пароля") + lockWhere + u'\n');
    else if (!l.state.LockPass.isEmpty())
        print(stdout, QStringLiteral("Пароль: есть") + lockWhere + u'\n');
    else
        print(stdout, QStringLiteral("Пароль: нет\n"));

    if (l.dropped > 0)
        print(stdout, QStringLiteral("При загрузке исправляется мест: %1\n").arg(l.dropped));
    const std::optional<karvfile::Damage> damage = karvfile::findDamage(in.bytes, cod);
    if (!damage) {
        print(stdout, QStringLiteral("Цел: да\n"));
        return ExitOk;
    }
    print(stdout, QStringLiteral("Цел: нет\nПервая повреждённая ") + damageText(*damage)
                      + QLatin1Char('\n'));
    return ExitFailed;
}

// A new karv from a CSV table. Nothing is written unless the whole table goes in, and an
// existing file is never replaced.
int importCsv(const QStringList& args)
{
    QString source;
    QString target;
    QString name;
    bool named = false;
    csvimport::Encoding encoding = csvimport::Encoding::Detect;
    for (qsizetype i = 0; i < args.size(); ++i) {
        const QString& a = args.at(i);
        const bool hasValue = i + 1 < args.size();
        if (a == QLatin1String("--to") || a == QLatin1String("--name")
            || a == QLatin1String("--encoding")) {
            if (!hasValue)
                return usage(QStringLiteral("после %1 нужно значение").arg(a));
            const QString value = args.at(++i);
            if (a == QLatin1String("--to")) {
                target = value;
            } else if (a == QLatin1String("--name")) {
                name = value;
                named = true;
            } else if (value.compare(QLatin1String("utf-8"), Qt::CaseInsensitive) == 0
                       || value.compare(QLatin1String("utf8"), Qt::CaseInsensitive) == 0) {
                encoding = csvimport::Encoding::Utf8;
            } else if (value.compare(QLatin1String("cp1251"), Qt::CaseInsensitive) == 0
                       || value.compare(QLatin1String("windows-1251"), Qt::CaseInsensitive) == 0) {
                encoding = csvimport::Encoding::Cp1251;
            } else {
                return usage(QStringLiteral("неизвестная кодировка «%1»: utf-8 или cp1251").arg(value));
            }
        } else if (a.startsWith(QLatin1String("--"))) {
            return usage(QStringLiteral("import не знает ключа %1").arg(a));
        } else if (source.isEmpty()) {
            source = a;
        } else {
            return usage(QStringLiteral("нужна ровно одна таблица CSV"));
        }
    }
    if (source.isEmpty())
        return usage(QStringLiteral("нужна таблица CSV"));
    if (target.isEmpty())
        return usage(QStringLiteral("import ждёт --to НОВЫЙ.karv"));
    // A file name that is not UTF-8 is read as the other file names are.
    if (!named)
        name = csvimport::nameOfTable(source);

    auto fail = [&source](const QString& why) {
        print(stderr, QStringLiteral("karvtool: «%1»: %2. Карв не создан.\n")
                          .arg(nativename::shown(source), why));
        return ExitFailed;
    };
    if (QFileInfo::exists(target) || QFileInfo(target).isSymLink())
        return fail(QStringLiteral("файл «%1» уже есть, а import его не заменяет")
                        .arg(nativename::shown(target)));
    if (!textborder::canCarry(name))
        return fail(named ? QStringLiteral("в имени карва знак, которого карв не хранит")
                          : QStringLiteral("в имени таблицы знак, которого карв не хранит; дайте "
                                           "карву имя ключом --name"));
    karv::KarvState s;
    try {
        const karvinput::FileBytes file = karvinput::readFileBytes(source);
        if (file.refusal)
            return fail(refusalText(*file.refusal));
        const auto read = csvimport::readTable(file.bytes, encoding);
        if (const auto* why = std::get_if<QString>(&read))
            return fail(*why);
        s.reset();
        csvimport::fillKarv(std::get<csvimport::Table>(read), name, s);
    } catch (const std::bad_alloc&) {
        return fail(QStringLiteral("не хватает памяти, чтобы прочитать таблицу"));
    }
    const Coder cod;
    const std::optional<QByteArray> bytes = karvfile::writeKarv(s, cod);
    if (!bytes)
        return fail(QStringLiteral("таблицу не записать в карв"));
    // Made as a new file only, never through a link: a name taken since the check above is
    // refused as well.
    karvreplace::Options only;
    only.keepBackup = false;
    only.onlyNew = true;
    const karvreplace::Outcome out = karvreplace::replaceFile(target, *bytes, only);
    if (out.reason == karvreplace::Reason::Appeared)
        return fail(QStringLiteral("файл «%1» уже есть, а import его не заменяет").arg(target));
    if (!out.written) {
        const QString why = karvreplace::reasonText(out);
        return fail(QStringLiteral("файл «%1» не записать%2")
                        .arg(target, why.isEmpty() ? QString() : QStringLiteral(": ") + why));
    }
    print(stdout, QStringLiteral("Карв «%1» записан в %2: полей %3, записей %4.\n")
                      .arg(s.KarvName, nativename::shown(target))
                      .arg(s.BoxCount)
                      .arg(s.EntryCount));
    return ExitOk;
}

// The entries as cards or as a table in a PDF, written whole through the safe writer. Drawing
// needs fonts, not a screen: without one the offscreen platform serves.
int pdfKarv(int argc, char** argv, const QStringList& args)
{
    QString source;
    QString target;
    std::optional<QString> filter;
    printlayout::Form form = printlayout::Form::Cards;
    int forms = 0;
    for (qsizetype i = 0; i < args.size(); ++i) {
        const QString& a = args.at(i);
        if (a == QLatin1String("--to") || a == QLatin1String("--shown-filter")) {
            if (i + 1 >= args.size())
                return usage(QStringLiteral("после %1 нужно значение").arg(a));
            (a == QLatin1String("--to") ? target : filter.emplace()) = args.at(++i);
        } else if (a == QLatin1String("--cards") || a == QLatin1String("--table")) {
            form = a == QLatin1String("--table") ? printlayout::Form::Table : printlayout::Form::Cards;
            ++forms;
        } else if (a.startsWith(QLatin1String("--"))) {
            return usage(QStringLiteral("pdf не знает ключа %1").arg(a));
        } else if (source.isEmpty()) {
            source = a;
        } else {
            return usage(QStringLiteral("нужен ровно один файл карва"));
        }
    }
    if (source.isEmpty())
        return usage(QStringLiteral("нужен файл карва"));
    if (target.isEmpty())
        return usage(QStringLiteral("pdf ждёт --to ВЫВОД.pdf"));
    if (forms > 1)
        return usage(QStringLiteral("либо --cards, либо --table"));

    const Coder cod;
    const Input in = readInput(source, cod);
    if (in.refusal) {
        print(stderr, QStringLiteral("karvtool: «%1»: %2\n")
                          .arg(nativename::shown(source), refusalText(*in.refusal)));
        return ExitFailed;
    }
    if (const std::optional<karvfile::Damage> damage = karvfile::findDamage(in.bytes, cod)) {
        print(stderr, QStringLiteral("karvtool: «%1»: файл повреждён; первая повреждённая %2.\n"
                                     "PDF не записан.\n")
                          .arg(source, damageText(*damage)));
        return ExitFailed;
    }
    const Loaded l = load(in.bytes, source, cod);
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && qEnvironmentVariableIsEmpty("DISPLAY")
        && qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);

    karvprint::Job job;
    job.form = form;
    std::vector<bool> shown;
    if (filter) {
        std::vector<int> kinds;
        for (int b = 1; b <= l.state.BoxCount; ++b)
            kinds.push_back(l.state.Format(b).Kind);
        shown = findall::filterShown(l.state, kinds, *filter);
    }
    job.positions = printlayout::positions(filter ? printlayout::What::Shown : printlayout::What::All,
                                           0, shown, l.state.EntryCount);
    job.pictureFolders = picturefile::searchFolders(QDir::currentPath(),
                                                    QFileInfo(source).absolutePath());
    job.font = QGuiApplication::font();
    const QByteArray pdf = karvprint::pdfBytes(l.state, job);
    if (pdf.isEmpty()) {
        print(stderr, QStringLiteral("karvtool: PDF не получился\n"));
        return ExitFailed;
    }
    const karvreplace::Outcome out = savefile::writeOutput(target, pdf);
    if (!out.written) {
        print(stderr, QStringLiteral("karvtool: %1\n")
                          .arg(karvreplace::failureMessage(out, target, QStringLiteral("PDF не записан."))));
        return ExitFailed;
    }
    print(stdout, QStringLiteral("PDF записан в %1: записей %2.\n").arg(target).arg(job.positions.size()));
    return ExitOk;
}

} // namespace

int main(int argc, char** argv)
{
    QStringList args;
    for (int i = 1; i < argc; ++i)
        args << nativename::decode(QByteArray(argv[i]));

    if (args.contains(QStringLiteral("--help")) || args.contains(QStringLiteral("-h"))) {
        print(stdout, QString::fromUtf8(HelpText));
        return ExitOk;
    }
    if (args.isEmpty())
        return usage(QStringLiteral("не сказано, что делать"));

    const QString command = args.takeFirst();
    if (command == QLatin1String("import"))
        return importCsv(args);
    if (command == QLatin1String("pdf"))
        return pdfKarv(argc, argv, args);
    QStringList files;
    QStringList options;
    for (const QString& a : args)
        (a.startsWith(QLatin1String("--")) ? options : files) << a;
    if (files.size() != 1)
        return usage(QStringLiteral("нужен ровно один файл карва"));

    if (command == QLatin1String("export")) {
        const bool damagedToo = options.removeAll(QStringLiteral("--damaged")) > 0;
        if (options.size() != 1)
            return usage(QStringLiteral("export ждёт --csv, --spreadsheet или --json (и, может "
                                        "быть, --damaged)"));
        const QString& option = options.front();
        Form form = Form::Csv;
        if (option == QLatin1String("--spreadsheet"))
            form = Form::Spreadsheet;
        else if (option == QLatin1String("--json"))
            form = Form::Json;
        else if (option != QLatin1String("--csv"))
            return usage(QStringLiteral("export ждёт --csv, --spreadsheet или --json (и, может "
                                        "быть, --damaged)"));
        return exportKarv(files.front(), form, damagedToo);
    }
    if (command == QLatin1String("check")) {
        if (!options.isEmpty())
            return usage(QStringLiteral("check не знает ключа %1").arg(options.front()));
        return checkKarv(files.front());
    }
    return usage(QStringLiteral("неизвестная команда «%1»").arg(command));
}
