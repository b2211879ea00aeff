#include "karv/savefile.h"

#include <QSaveFile>

namespace savefile {

// The explicit flush matters: QSaveFile keeps a small write in its buffer and, should that
// buffer fail to reach the disk while it closes, still reports the commit as done.
bool writeWhole(const QString& path, const QByteArray& bytes,
                const std::function<void()>& beforeReplace)
{
    QSaveFile file(path);
    if (file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size() && file.flush()) {
        if (beforeReplace)
            beforeReplace();
        if (file.commit())
            return true;
    }
    file.cancelWriting();
    return false;
}

} // namespace savefile
