#pragma once
// What "refused at once" means for a file, without a clock: the call does not block on a
// FIFO, and it reads next to nothing of a file it refuses.

#include <QFile>
#include <atomic>
#include <chrono>
#include <fcntl.h>
#include <thread>
#include <unistd.h>

namespace noblock {

// The bytes this process has read so far (Linux: rchar of /proc/self/io); -1 when unknown.
inline qint64 bytesRead()
{
    QFile io(QStringLiteral("/proc/self/io"));
    if (!io.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : io.readAll().split('\n'))
        if (line.startsWith("rchar:"))
            return line.mid(6).trimmed().toLongLong();
    return -1;
}

// Watches a FIFO while a call runs: should the call still be blocked on it after `grace`,
// a writer opens it, which releases the call, and released() tells so afterwards. A call
// that does not block on the FIFO never meets the writer.
class FifoWatch {
public:
    explicit FifoWatch(const QString& fifo, std::chrono::milliseconds grace = std::chrono::seconds(20))
        : path_(QFile::encodeName(fifo)), thread_([this, grace] { run(grace); })
    {
    }
    ~FifoWatch()
    {
        done_ = true;
        thread_.join();
    }
    FifoWatch(const FifoWatch&) = delete;
    FifoWatch& operator=(const FifoWatch&) = delete;

    bool released() const { return released_; }

private:
    void run(std::chrono::milliseconds grace)
    {
        const auto until = std::chrono::steady_clock::now() + grace;
        while (!done_ && std::chrono::steady_clock::now() < until)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        // Opening for writing without blocking succeeds only while a reader has it open.
        while (!done_) {
            const int fd = ::open(path_.constData(), O_WRONLY | O_NONBLOCK);
            if (fd >= 0) {
                released_ = true;
                ::close(fd);
                return;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    }

    QByteArray path_;
    std::atomic<bool> done_{false};
    std::atomic<bool> released_{false};
    std::thread thread_;
};

} // namespace noblock
