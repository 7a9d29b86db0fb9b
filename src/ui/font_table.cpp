/*
 * Builds each font kind by copying the base font and changing only bold, underline or size, so
 * every kind follows the desktop font the table was made from.
 */
#include "ui/font_table.h"

#include <QApplication>

namespace kvr {

FontTable::FontTable(const QFont& base) : base_(base) {}

FontTable FontTable::FromDesktop() {
    return FontTable(QApplication::font());
}

QFont FontTable::Font(int kind) const {
    QFont font = base_;
    switch (kind) {
    case kFontSelected:
        font.setBold(true);
        break;
    case kFontLinkHover:
        font.setUnderline(true);
        break;
    case kFontTitle:
        font.setBold(true);
        // A font set in pixels has no point size (pointSizeF is -1), so its pixel size is scaled
        // instead: 12 px becomes 12 * 14 / 10 = 16 px, truncated.
        if (font.pointSizeF() > 0)
            font.setPointSizeF(font.pointSizeF() * 1.4);
        else
            font.setPixelSize(font.pixelSize() * 14 / 10);
        break;
    // Standard, link-at-rest and unknown kinds all get the base font unchanged.
    default:
        break;
    }
    return font;
}

} // namespace kvr
