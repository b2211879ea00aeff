#pragma once
// A karv made in memory for tests and benchmarks: boxes by kind and header, entries by their
// values, the title box and the output order, then handed whole to a window (View::open) or
// to the core. Nothing else in a test fills a KarvState field by field.

#include <QString>
#include <QList>
#include <QStringList>
#include <algorithm>
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <vector>

#include "karv/karvstate.h"

namespace karvtest {

class KarvBuilder {
public:
    KarvBuilder() : s_(std::make_unique<karv::KarvState>())
    {
        s_->reset();
    }
    KarvBuilder(const KarvBuilder& other) : s_(std::make_unique<karv::KarvState>(*other.s_)) {}
    KarvBuilder& operator=(const KarvBuilder& other)
    {
        *s_ = *other.s_;
        return *this;
    }

    // A box of `kind` with `header`, placed at (left, top) in twips; the next box number.
    KarvBuilder& box(int kind, const QString& header, int left = -1, int top = 1000,
                     int headPose = 1, const QString& formValue = QString())
    {
        const int b = s_->BoxCount + 1;
        if (left < 0)
            left = 2300 + 1200 * ((b - 1) % 5);
        s_->Format(b) = {static_cast<std::int16_t>(kind), header,
                         static_cast<std::int16_t>(headPose), formValue,
                         static_cast<std::int16_t>(left), static_cast<std::int16_t>(top)};
        s_->BoxCount = static_cast<std::int16_t>(b);
        return *this;
    }
    // The record of box b, for what box() does not set.
    karv::BoxFormat& format(int b) { return s_->Format(b); }

    // An entry at the end of the list, its values box by box; the boxes beyond `values`
    // hold their form values, as a new entry does.
    KarvBuilder& entry(const QStringList& values = {})
    {
        const int p = karv::insertEntryAfter(*s_, s_->EntryCount);
        const int row = s_->EntryOrder(p);
        for (int b = 1; b <= s_->BoxCount && b <= values.size(); ++b)
            s_->Values(row, b) = values[b - 1];
        return *this;
    }
    // The entries keep their list positions and values but stand in other rows: `rows` gives
    // the row of each position, so that a result by row rather than by position shows.
    KarvBuilder& rows(const QList<int>& rows)
    {
        std::vector<QStringList> values;
        for (int p = 1; p <= s_->EntryCount; ++p) {
            QStringList v;
            for (int b = 1; b <= karv::MaxBoxes; ++b)
                v << s_->Values(s_->EntryOrder(p), b);
            values.push_back(v);
        }
        for (int p = 1; p <= s_->EntryCount && p <= rows.size(); ++p) {
            s_->EntryOrder(p) = static_cast<std::int16_t>(rows[p - 1]);
            for (int b = 1; b <= karv::MaxBoxes; ++b)
                s_->Values(rows[p - 1], b) = values[std::size_t(p - 1)][b - 1];
        }
        return *this;
    }
    // The cell of the entry at list position p and box b.
    QString& value(int p, int b) { return s_->Values(s_->EntryOrder(p), b); }

    KarvBuilder& title(int b)
    {
        s_->TitleBox = static_cast<std::int16_t>(b);
        return *this;
    }
    // The output order: box numbers, first to last; the boxes left out follow in number order.
    KarvBuilder& order(std::initializer_list<int> boxes)
    {
        int k = 1;
        for (int b : boxes)
            s_->OutOrder(k++) = static_cast<std::int16_t>(b);
        for (int b = 1; b <= karv::MaxBoxes; ++b)
            if (std::find(boxes.begin(), boxes.end(), b) == boxes.end() && k <= karv::MaxBoxes)
                s_->OutOrder(k++) = static_cast<std::int16_t>(b);
        return *this;
    }
    KarvBuilder& name(const QString& name)
    {
        s_->KarvName = name;
        return *this;
    }
    KarvBuilder& size(int width, int height)
    {
        s_->FormWidth = static_cast<std::int16_t>(width);
        s_->FormHeight = static_cast<std::int16_t>(height);
        return *this;
    }
    KarvBuilder& fixed(bool fixed = true)
    {
        s_->Editable = !fixed;
        s_->FormEdit = !fixed;
        return *this;
    }
    KarvBuilder& lock(const QString& hash)
    {
        s_->LockPass = hash;
        return *this;
    }
    KarvBuilder& folder(const QString& folder)
    {
        s_->KarvFolder = folder;
        return *this;
    }

    const karv::KarvState& state() const { return *s_; }
    operator const karv::KarvState&() const { return *s_; }

private:
    // On the heap: the value table is large for a stack.
    std::unique_ptr<karv::KarvState> s_;
};

} // namespace karvtest
