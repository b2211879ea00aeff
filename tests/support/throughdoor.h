#pragma once
// Changes a window's karv in tests as a command would: each through the one door, as one
// step of the history, the window showing it afterwards.

#include <QString>
#include <cstdint>
#include <initializer_list>

#include "karv/karvstate.h"
#include "window/view.h"

namespace doortest {

// The value of box b at list position p (0 = the form row), as typing it in would store it.
inline bool store(View& view, int p, int b, const QString& value)
{
    return view.runCommand(QStringLiteral("ввод"), [&](karv::KarvState& s) {
        return karv::storeValue(s, p, b, value);
    });
}

// The karv's name alone, with no picture value following it.
inline void rename(View& view, const QString& name)
{
    view.runCommand(QStringLiteral("переименование карва"), [&](karv::KarvState& s) {
        const bool other = s.KarvName != name;
        s.KarvName = name;
        return other;
    });
}

// The output order: box numbers, first to last, as the order dialog would leave it.
inline void order(View& view, std::initializer_list<int> boxes)
{
    view.runCommand(QStringLiteral("порядок для вывода"), [&](karv::KarvState& s) {
        int k = 1;
        for (int b : boxes)
            s.OutOrder(k++) = static_cast<std::int16_t>(b);
        return true;
    });
}

} // namespace doortest
