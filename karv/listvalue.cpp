#include "karv/listvalue.h"

#include "output/getword.h"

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
        items << output::GetWord(QString::fromRawData(packed.constData() + at, end - at), 1, pair);
        at = next;
    }
    return items;
}

bool listWritten(const QString& value)
{
    return value.size() + (value.startsWith(ItemSep) ? 0 : 1) > 2;
}

} // namespace karv
