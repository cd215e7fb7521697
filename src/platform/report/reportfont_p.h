#pragma once

#include "platform/report/reportdefinition.h"

#include <QFont>

namespace report::detail {

// Reports are measured and painted at this resolution, whatever the device; painting scales
// from it. Fonts get their size in pixels of it, so text measures the same everywhere.
constexpr qreal DotsPerInch = 1200;
constexpr qreal DotsPerMm = DotsPerInch / 25.4;

inline QFont fontFor(const TextStyle &style)
{
    QFont font(style.family);
    font.setPixelSize(qMax(1, qRound(style.pointSize * DotsPerInch / 72.0)));
    font.setBold(style.bold);
    font.setItalic(style.italic);
    font.setHintingPreference(QFont::PreferNoHinting);
    font.setKerning(true);
    return font;
}

} // namespace report::detail
