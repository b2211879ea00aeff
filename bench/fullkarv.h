#pragma once
// A full karv on the real window for the benchmarks: 50 boxes of every kind and entries
// whose values are about `length` characters long (a text value in lines, a list value in
// items, a number value in digits), a picture value naming a small picture in the current folder.
// The text is Russian prose with its typography (bench::proseText); `plain` gives letters,
// digits and a few signs only (bench::randomText), for a figure beside.

#include <QDir>
#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <QRandomGenerator>

#include "bench/benchsupport.h"
#include "databox/databox.h"
#include "window/view.h"

namespace benchkarv {

inline QString valueOf(QRandomGenerator& random, int kind, int length, bool plain = false)
{
    const auto text = [&](int n) { return plain ? bench::randomText(random, n) : bench::proseText(random, n); };
    switch (kind) {
    case karv::KindText: {
        QString t;
        while (t.size() < length)
            t += text(40) + QStringLiteral("\r\n");
        return t;
    }
    case karv::KindList: {
        QString t;
        while (t.size() < length)
            t += DataBox::ItemSep + text(22);
        return t;
    }
    case karv::KindPicture: return QStringLiteral(".\\bench\\p%1.png").arg(random.bounded(4));
    case karv::KindNumber: {
        QString t;
        while (t.size() < length)
            t += QString::number(random.bounded(1000000000));
        return t;
    }
    default: return text(length);
    }
}

inline void fill(View& view, int entries, int length, bool plain = false)
{
    QDir().mkpath(QStringLiteral("bench"));
    for (int i = 0; i < 4; ++i) {
        QImage picture(64 + 8 * i, 48, QImage::Format_RGB32);
        picture.fill(QColor(40 * i, 120, 200));
        picture.save(QStringLiteral("bench/p%1.png").arg(i));
    }
    QRandomGenerator random(11);
    karv::KarvState& s = view.state();
    view.Reset();
    for (int b = 1; b <= karv::MaxBoxes; ++b) {
        s.BoxCount = static_cast<std::int16_t>(b);
        karv::BoxFormat& f = s.Format(b);
        f.Kind = static_cast<std::int16_t>((b - 1) % 6);
        f.HeadPose = static_cast<std::int16_t>(1 + b % 12);
        f.Header = bench::randomText(random, 8);
        f.FormValue = f.Kind == karv::KindList ? QString(DataBox::ItemSep) : QString();
        f.Left = static_cast<std::int16_t>(2200 + 600 * ((b - 1) % 10));
        f.Top = static_cast<std::int16_t>(900 + 1200 * ((b - 1) / 10));
    }
    s.TitleBox = 2;
    view.Organize();
    for (int p = 0; p < entries; ++p)
        karv::insertEntryAfter(s, p);
    for (int r = 1; r <= entries; ++r)
        for (int b = 1; b <= karv::MaxBoxes; ++b)
            s.Values(r, b) = valueOf(random, s.Format(b).Kind, length, plain);
    view.rebuildList();
    view.selectPosition(0);
}

// The counting report as the user asks for it: from the command until its dialog has been
// painted, which then is closed with No. The median of `runs`, in milliseconds.
class FirstDialogPaint : public QObject {
public:
    QElapsedTimer clock;
    double shownMs = -1;
    bool eventFilter(QObject* o, QEvent* e) override
    {
        auto* w = qobject_cast<QWidget*>(o);
        if (e->type() == QEvent::Paint && shownMs < 0 && w && w->window() == QApplication::activeModalWidget()) {
            shownMs = static_cast<double>(clock.nsecsElapsed()) / 1e6;
            QTimer::singleShot(0, w->window(), [dialog = w->window()] {
                if (auto* box = qobject_cast<QMessageBox*>(dialog))
                    box->button(QMessageBox::No)->click();
                else if (auto* d = qobject_cast<QDialog*>(dialog))
                    d->reject();
            });
        }
        return false;
    }
};

inline double reportShownMs(View& view, int runs)
{
    std::vector<double> t;
    for (int i = 0; i < runs; ++i) {
        FirstDialogPaint watch;
        qApp->installEventFilter(&watch);
        watch.clock.start();
        view.mStats_Click();
        qApp->removeEventFilter(&watch);
        t.push_back(watch.shownMs);
    }
    return bench::median(t);
}

} // namespace benchkarv
