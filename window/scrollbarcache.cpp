#include "window/scrollbarcache.h"

#include <QPaintDevice>
#include <QPainter>
#include <QWidget>

ScrollBarCache::Key ScrollBarCache::keyOf(const QStyle* style, const QStyleOptionSlider* o, qreal ratio)
{
    return {qint64(quintptr(style)), qint64(ratio * 1024), o->rect.width(), o->rect.height(), qint64(o->state),
            qint64(o->direction), qint64(o->palette.cacheKey()), qint64(o->subControls),
            qint64(o->activeSubControls), qint64(o->orientation), o->minimum, o->maximum, o->sliderPosition,
            o->sliderValue, o->singleStep, o->pageStep, qint64(o->upsideDown), qint64(o->tickPosition),
            o->tickInterval, 0};
}

std::size_t ScrollBarCache::KeyHash::operator()(const Key& k) const noexcept
{
    std::size_t h = 0;
    for (const qint64 v : k)
        h = (h ^ std::hash<qint64>()(v)) * 0x100000001b3ULL;
    return h;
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
    const Key key = keyOf(style, option, ratio);
    auto it = looks_.find(key);
    if (it == looks_.end()) {
        if (looks_.size() >= MostLooks)
            looks_.clear();
        looks_.emplace(key, Look());
        return false;
    }
    if (!it->second.tried) {
        it->second.tried = true;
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
        if (onBlack == onWhite)
            it->second.picture = onBlack;
    }
    if (it->second.picture.isNull())
        return false;
    painter->drawImage(option->rect.topLeft(), it->second.picture);
    return true;
}
