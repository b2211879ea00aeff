#pragma once
// A way into a file that fails once `budget` bytes have gone through, as a disk that fills or
// a device that breaks; a save takes it through its DeviceWrap.

#include <QIODevice>
#include <algorithm>
#include <memory>

#include "karv/karvreplace.h"

namespace filetest {

class FailingDevice : public QIODevice {
public:
    FailingDevice(QIODevice* file, qint64 budget) : file_(file), budget_(budget)
    {
        open(QIODevice::WriteOnly | QIODevice::Unbuffered);
    }

protected:
    qint64 readData(char*, qint64) override { return -1; }
    qint64 writeData(const char* data, qint64 len) override
    {
        const qint64 room = std::max<qint64>(budget_ - written_, 0);
        const qint64 through = file_->write(data, std::min(len, room));
        if (through > 0)
            written_ += through;
        return len > room ? -1 : through;
    }

private:
    QIODevice* file_;
    qint64 budget_;
    qint64 written_ = 0;
};

inline karvreplace::DeviceWrap failingAfter(qint64 budget)
{
    return [budget](QIODevice* file) { return std::make_unique<FailingDevice>(file, budget); };
}

} // namespace filetest
