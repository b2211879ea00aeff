#pragma once
// The most memory this process has held at once (VmHWM of /proc/self/status), in KiB, with
// the mark set back to what the process holds now where the system allows it: a bound on
// what one step took, measured by the system rather than by a clock.

#include <QFile>

#if defined(__SANITIZE_ADDRESS__)
#define MEMTEST_SANITIZED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define MEMTEST_SANITIZED 1
#endif
#endif

namespace memtest {

// Whether the peak is this program's own: AddressSanitizer holds freed memory back for a while
// and adds its own, so under it a bound on the peak says nothing.
#ifdef MEMTEST_SANITIZED
inline constexpr bool peakIsOwn = false;
#else
inline constexpr bool peakIsOwn = true;
#endif

// The peak in KiB, or -1 when the system does not say.
inline qint64 peakKiB()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').value(0).toLongLong();
    return -1;
}

// What the process holds now (VmRSS), in KiB, or -1.
inline qint64 residentKiB()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toLongLong();
    return -1;
}

// Sets the peak back to what is held now; false where the system does not let it.
inline bool resetPeak()
{
    QFile clear(QStringLiteral("/proc/self/clear_refs"));
    return clear.open(QIODevice::WriteOnly) && clear.write("5") == 1;
}

} // namespace memtest
