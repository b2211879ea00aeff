#include "window/scrollbarcache.h"

#include <QDataStream>
#include <QIODevice>
#include <QPaintDevice>
#include <QPainter>
#include <QWidget>

QByteArray ScrollBarCache::keyOf(const QStyle* style, const QStyleOptionSlider* o, qreal ratio)
{
    QByteArray key;
    QDataStream out(&key, QIODevice::WriteOnly);
    out << quintptr(style) << ratio << o->rect.size() << int(o->state) << int(o->direction)
        << o->palette.cacheKey() << int(o->subControls) << int(o->activeSubControls)
        << int(o->orientation) << o->minimum << o->maximum << o->sliderPosition << o->sliderValue
        << o->singleStep << o->pageStep << o->upsideDown << int(o->tickPosition) << o->tickInterval;
    return key;
}

std::size_t ScrollBarCache::copied() const
{
    std::size_t n = 0;
    for (const auto& [key, look] : looks_)
        n += !look.picture.isNull();
    return n;
}

bool ScrollBarCache::draw(const QStyle* style, const QStyleOptionSlider* option, QPainter* painter,
                          const QWidget* widget)
{
    if (!painter->isActive() || !painter->device() || option->rect.isEmpty()
        || painter->worldTransform().type() > QTransform::TxTranslate || painter->opacity() != 1.0
        || painter->compositionMode() != QPainter::CompositionMode_SourceOver)
        return false;
    const qreal ratio = painter->device()->devicePixelRatioF();
    const QByteArray key = keyOf(style, option, ratio);
    auto it = looks_.find(key);
    if (it == looks_.end()) {
        if (looks_.size() >= MostLooks)
            looks_.clear();
        // Drawn at the origin on black and on white: alike, it covers every pixel.
        QStyleOptionSlider atOrigin = *option;
        atOrigin.rect.moveTo(0, 0);
        const QSize pixels = (QSizeF(option->rect.size()) * ratio).toSize();
        QImage onBlack(pixels, QImage::Format_ARGB32_Premultiplied);
        onBlack.setDevicePixelRatio(ratio);
        QImage onWhite = onBlack;
        onBlack.fill(Qt::black);
        onWhite.fill(Qt::white);
        for (QImage* image : {&onBlack, &onWhite}) {
            QPainter p(image);
            p.setRenderHints(painter->renderHints());
            p.setFont(painter->font());
            style->drawComplexControl(QStyle::CC_ScrollBar, &atOrigin, &p, widget);
        }
        Look look;
        if (onBlack == onWhite)
            look.picture = onBlack;
        it = looks_.emplace(key, std::move(look)).first;
    }
    if (it->second.picture.isNull())
        return false;
    painter->drawImage(option->rect.topLeft(), it->second.picture);
    return true;
}
