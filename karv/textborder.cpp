#include "karv/textborder.h"

#include <QTextCodec>

namespace textborder {
namespace {

QTextCodec* codec()
{
    static QTextCodec* const c = QTextCodec::codecForName("windows-1251");
    return c;
}

bool inCoderDomain(unsigned char b)
{
    return b >= 32 || b == '\t' || b == '\n' || b == '\r' || b == 11;
}

} // namespace

QByteArray toCp1251(const QString& text) { return codec()->fromUnicode(text); }

std::string toCp1251String(const QString& text)
{
    const QByteArray bytes = toCp1251(text);
    return std::string(bytes.constData(), static_cast<std::size_t>(bytes.size()));
}

QString fromCp1251(const QByteArray& bytes) { return codec()->toUnicode(bytes); }

QString fromCp1251(const std::string& bytes)
{
    return fromCp1251(QByteArray(bytes.data(), static_cast<qsizetype>(bytes.size())));
}

bool canEncode(const QString& text) { return codec()->canEncode(text); }

qsizetype firstUncarried(const QString& text)
{
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c.isSurrogate() || !codec()->canEncode(c))
            return i;
        const QByteArray b = codec()->fromUnicode(QString(c));
        if (b.size() != 1 || !inCoderDomain(static_cast<unsigned char>(b.at(0))))
            return i;
    }
    return -1;
}

bool canCarry(const QString& text) { return firstUncarried(text) < 0; }

} // namespace textborder
