#pragma once
// The program's fonts by kind number, all derived from the desktop's default font so
// that every window reads well at the user's chosen size.

#include <QFont>

namespace kvr {

enum FontKind : int {
    kFontStandard = 0,  // windows and controls
    kFontSelected = 3,  // selected tab
    kFontLinkHover = 5, // link under the mouse
    kFontTitle = 6,     // title lines
    kFontLinkRest = 7,  // link at rest
};

class FontTable {
public:
    explicit FontTable(const QFont& base);
    // The table of the desktop's default application font.
    static FontTable FromDesktop();

    // The font of a kind; the standard font for kinds outside the table.
    QFont Font(int kind) const;

private:
    QFont base_;
};

} // namespace kvr
