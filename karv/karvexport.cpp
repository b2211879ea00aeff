#include "karv/karvexport.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>

#include "karv/listvalue.h"

namespace karvexport {
namespace {

using karv::KarvState;

QString quoted(const QString& field)
{
    QString q = field;
    q.replace(QLatin1Char('"'), QLatin1String("\"\""));
    return QLatin1Char('"') + q + QLatin1Char('"');
}

// The kind a value is read as: a number box holds its value as a phrase does.
int kindOf(const KarvState& s, int box) { return s.Format(box).Kind; }

} // namespace

QString kindName(int kind)
{
    switch (kind) {
    case karv::KindWord: return QStringLiteral("word");
    case karv::KindPhrase: return QStringLiteral("phrase");
    case karv::KindText: return QStringLiteral("text");
    case karv::KindPicture: return QStringLiteral("picture");
    case karv::KindList: return QStringLiteral("list");
    case karv::KindNumber: return QStringLiteral("number");
    }
    return QStringLiteral("unknown");
}

QString cellText(const KarvState& s, int row, int box)
{
    const QString& value = s.Values(row, box);
    if (kindOf(s, box) == karv::KindList)
        return karv::listItems(value).join(QStringLiteral("; "));
    return value;
}

QString spreadsheetCell(const QString& cell)
{
    if (cell.isEmpty())
        return cell;
    switch (cell.front().unicode()) {
    case '=':
    case '+':
    case '-':
    case '@':
    case '\t':
    case '\r':
        return QLatin1Char('\'') + cell;
    default:
        return cell;
    }
}

QByteArray toCsv(const KarvState& s, Cells cells)
{
    QByteArray out("\xEF\xBB\xBF");
    const auto row = [&out, cells](const QStringList& fields) {
        QStringList q;
        for (const QString& f : fields)
            q << quoted(cells == Cells::Spreadsheet ? spreadsheetCell(f) : f);
        out += q.join(QLatin1Char(',')).toUtf8();
        out += "\r\n";
    };
    QStringList headers;
    for (int k = 1; k <= s.BoxCount; ++k)
        headers << s.Format(s.OutOrder(k)).Header;
    row(headers);
    for (int p = 1; p <= s.EntryCount; ++p) {
        QStringList fields;
        for (int k = 1; k <= s.BoxCount; ++k)
            fields << cellText(s, s.EntryOrder(p), s.OutOrder(k));
        row(fields);
    }
    return out;
}

QByteArray toJson(const KarvState& s, karvfile::FileFormat format)
{
    QJsonArray boxes;
    for (int k = 1; k <= s.BoxCount; ++k) {
        const int b = s.OutOrder(k);
        boxes.append(QJsonObject{{QStringLiteral("box"), b},
                                 {QStringLiteral("header"), s.Format(b).Header},
                                 {QStringLiteral("kind"), kindName(kindOf(s, b))},
                                 {QStringLiteral("title"), s.TitleBox == b}});
    }
    QJsonArray entries;
    for (int p = 1; p <= s.EntryCount; ++p) {
        QJsonArray values;
        for (int k = 1; k <= s.BoxCount; ++k) {
            const int b = s.OutOrder(k);
            const QString& value = s.Values(s.EntryOrder(p), b);
            if (kindOf(s, b) == karv::KindList)
                values.append(QJsonArray::fromStringList(karv::listItems(value)));
            else
                values.append(value);
        }
        entries.append(values);
    }
    const QJsonObject karv{
        {QStringLiteral("name"), s.KarvName},
        {QStringLiteral("format"), format == karvfile::FileFormat::Current
                                       ? int{karvfile::CurrentFormatNumber}
                                       : 0},
        {QStringLiteral("boxes"), boxes},
        {QStringLiteral("entries"), entries},
    };
    return QJsonDocument(karv).toJson(QJsonDocument::Indented);
}

} // namespace karvexport
