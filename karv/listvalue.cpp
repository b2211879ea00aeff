#include "karv/listvalue.h"

#include "karv/karvstate.h"
#include "karv/getword.h"

namespace karv {

QString packedList(const QString& value)
{
    return value.startsWith(ItemSep) ? value : ItemSep + value;
}

qsizetype listItemCount(const QString& value)
{
    return value.count(ItemSep) + (value.startsWith(ItemSep) ? 0 : 1);
}

QStringList listItems(const QString& value)
{
    const QString packed = packedList(value);
    const QString pair(2, ItemSep);
    QStringList items;
    items.reserve(listItemCount(packed));
    for (qsizetype at = 0; at >= 0;) {
        const qsizetype next = packed.indexOf(ItemSep, at + 1);
        const qsizetype end = next < 0 ? packed.size() : next;
        items << karv::GetWord(QString::fromRawData(packed.constData() + at, end - at), 1, pair);
        at = next;
    }
    return items;
}

bool listWritten(const QString& value)
{
    return value.size() + (value.startsWith(ItemSep) ? 0 : 1) > 2;
}

QString withNumberedItems(const QString& value, int n)
{
    QString out = packedList(value);
    if (n < 1)
        return out;
    // An item takes four characters up to 999; six leave room for five-digit numbers.
    out.reserve(out.size() + qsizetype(n) * 6);
    for (int i = 1; i <= n; ++i) {
        out += ItemSep;
        out += Zeroes(i, 3);
    }
    return out;
}

bool addNumberedItems(KarvState& s, int p, int b, int n)
{
    // Tested here too, because the cell is read before storeValue makes its own test.
    if (n < 1 || p < 0 || p > s.EntryCount || b < 1 || b > MaxBoxes)
        return false;
    const QString& cell = p == 0 ? s.Format(b).FormValue : s.Values(s.EntryOrder(p), b);
    return storeValue(s, p, b, withNumberedItems(cell, n));
}

} // namespace karv
