#pragma once
// The one conversion between the document's twips (1/1440 inch) and device pixels.
// At 96 logical DPI one pixel is 15 twips.

#include <QWidget>
#include <cmath>

namespace twips {

inline constexpr double PerInch = 1440.0;

inline double dpiOf(const QWidget* w) { return w ? w->logicalDpiX() : 96.0; }

// Half twips survive until here; rounding happens only when turning them into pixels.
inline int toPixels(double tw, double dpi) { return static_cast<int>(std::lround(tw * dpi / PerInch)); }
inline double fromPixels(double px, double dpi) { return px * PerInch / dpi; }

inline int toPixels(double tw, const QWidget* w) { return toPixels(tw, dpiOf(w)); }
inline double fromPixels(double px, const QWidget* w) { return fromPixels(px, dpiOf(w)); }

} // namespace twips
