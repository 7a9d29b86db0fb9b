// Draws the designer's icons once; the PNG files it writes are committed beside it.
// Build by hand: see the draw_icons target in src/ui/CMakeLists.txt.

#include <QGuiApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

#include <cstdio>
#include <functional>

namespace {

// Side of every square image in pixels; the Draw functions place shapes at literal coordinates
// inside 0..64, so only Write and the gradient in DrawApp follow a change here.
constexpr int kSize = 64;

// Shared palette; single icons add a few one-off colours inline.
const QColor kInk(0x2b, 0x3a, 0x55);
const QColor kPaper(0xfb, 0xfb, 0xf7);
const QColor kBlue(0x2f, 0x6f, 0xc7);
const QColor kGold(0xe8, 0xb3, 0x2e);
const QColor kGreen(0x3f, 0x9b, 0x4f);
const QColor kRed(0xc8, 0x3c, 0x32);

// Outline pen used by most shapes: ink colour, round caps and joins, 3 px wide unless a width is
// given.
QPen InkPen(qreal width = 3.0) {
    return QPen(kInk, width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
}

// Draws a sheet whose top right corner is cut by a fold 32% of the width, then fills the folded
// triangle in a lighter tone; with r 38 wide the fold is 38 * 0.32 = 12.16 px.
void Page(QPainter& p, QRectF r) {
    QPainterPath page;
    const qreal fold = r.width() * 0.32;
    page.moveTo(r.left(), r.top());
    page.lineTo(r.right() - fold, r.top());
    page.lineTo(r.right(), r.top() + fold);
    page.lineTo(r.right(), r.bottom());
    page.lineTo(r.left(), r.bottom());
    page.closeSubpath();
    p.setPen(InkPen());
    p.setBrush(kPaper);
    p.drawPath(page);
    // Left open: the fill closes it implicitly, while the stroke draws only the fold's two inner
    // edges, because the page outline already drew the diagonal.
    QPainterPath corner;
    corner.moveTo(r.right() - fold, r.top());
    corner.lineTo(r.right() - fold, r.top() + fold);
    corner.lineTo(r.right(), r.top() + fold);
    p.setBrush(QColor(0xdd, 0xe3, 0xee));
    p.drawPath(corner);
}

// Disk body with an 18% corner cut, then a shutter flush with the top and a label covering the
// bottom 45%; every part scales with r.
void Floppy(QPainter& p, QRectF r) {
    QPainterPath body;
    const qreal cut = r.width() * 0.18;
    body.moveTo(r.left(), r.top());
    body.lineTo(r.right() - cut, r.top());
    body.lineTo(r.right(), r.top() + cut);
    body.lineTo(r.right(), r.bottom());
    body.lineTo(r.left(), r.bottom());
    body.closeSubpath();
    p.setPen(InkPen());
    p.setBrush(kBlue);
    p.drawPath(body);
    // shutter and label
    p.setBrush(QColor(0xc9, 0xd3, 0xe3));
    p.drawRect(QRectF(r.left() + r.width() * 0.25, r.top(), r.width() * 0.45, r.height() * 0.3));
    p.setBrush(kPaper);
    p.drawRect(QRectF(r.left() + r.width() * 0.15, r.top() + r.height() * 0.55, r.width() * 0.7,
                      r.height() * 0.45));
}

// A page with a gold plus over its bottom right corner, centred at (48, 46) with arms 9 px each
// way.
void DrawNew(QPainter& p) {
    Page(p, QRectF(12, 6, 38, 52));
    // spark: a new document
    p.setPen(QPen(kGold, 4, Qt::SolidLine, Qt::RoundCap));
    const QPointF c(48, 46);
    p.drawLine(c + QPointF(-9, 0), c + QPointF(9, 0));
    p.drawLine(c + QPointF(0, -9), c + QPointF(0, 9));
}

// The back is drawn first so that the slanted front flap overlaps it; the flap's corner at x 60
// reaches past the back's right edge at 54.
void DrawOpen(QPainter& p) {
    p.setPen(InkPen());
    p.setBrush(QColor(0xd9, 0xa4, 0x2a));
    QPainterPath back;
    back.moveTo(6, 14);
    back.lineTo(24, 14);
    back.lineTo(29, 20);
    back.lineTo(54, 20);
    back.lineTo(54, 52);
    back.lineTo(6, 52);
    back.closeSubpath();
    p.drawPath(back);
    p.setBrush(kGold);
    QPainterPath front;
    front.moveTo(6, 52);
    front.lineTo(15, 28);
    front.lineTo(60, 28);
    front.lineTo(52, 52);
    front.closeSubpath();
    p.drawPath(front);
}

// Save uses the disk alone at 48 px; Save As shrinks it to 44 px at (4, 4) to leave room for the
// pencil.
void DrawSave(QPainter& p) {
    Floppy(p, QRectF(8, 8, 48, 48));
}

void DrawSaveAs(QPainter& p) {
    Floppy(p, QRectF(4, 4, 44, 44));
    // pencil
    p.save();
    p.translate(46, 44);
    p.rotate(45);
    p.setPen(InkPen(2.5));
    p.setBrush(kGold);
    p.drawRect(QRectF(-5, -18, 10, 26));
    p.setBrush(kRed);
    p.drawRect(QRectF(-5, -22, 10, 5));
    QPainterPath tip;
    tip.moveTo(-5, 8);
    tip.lineTo(5, 8);
    tip.lineTo(0, 16);
    tip.closeSubpath();
    p.setBrush(kPaper);
    p.drawPath(tip);
    p.restore();
}

void DrawHelp(QPainter& p) {
    p.setPen(InkPen());
    p.setBrush(kBlue);
    p.drawEllipse(QRectF(6, 6, 52, 52));
    // The font is asked for by family name; when that family is not installed, Qt substitutes
    // another, so the question mark can look different from one machine to another.
    QFont f(QStringLiteral("DejaVu Sans"));
    f.setBold(true);
    f.setPixelSize(38);
    p.setFont(f);
    p.setPen(Qt::white);
    p.drawText(QRectF(6, 6, 52, 52), Qt::AlignCenter, QStringLiteral("?"));
}

// The door leaf runs from y 6 down to 62, past the bottom of the frame at 58, and is drawn after
// the frame so it covers the frame's left part.
void DrawExit(QPainter& p) {
    // door frame and open door
    p.setPen(InkPen());
    p.setBrush(QColor(0xdd, 0xe3, 0xee));
    p.drawRect(QRectF(10, 6, 30, 52));
    p.setBrush(QColor(0x8a, 0x5a, 0x32));
    QPainterPath door;
    door.moveTo(10, 6);
    door.lineTo(28, 12);
    door.lineTo(28, 62);
    door.lineTo(10, 58);
    door.closeSubpath();
    p.drawPath(door);
    // arrow out
    p.setPen(QPen(kRed, 5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.drawLine(QPointF(36, 32), QPointF(58, 32));
    p.drawLine(QPointF(50, 24), QPointF(58, 32));
    p.drawLine(QPointF(50, 40), QPointF(58, 32));
}

// The locked shackle ends at y 30 on both sides, inside the body; the unlocked one sits 4 px
// higher and its right leg stops at y 20, above the body's top at 28.
void Padlock(QPainter& p, bool locked) {
    // shackle
    p.setPen(QPen(kInk, 6, Qt::SolidLine, Qt::RoundCap));
    p.setBrush(Qt::NoBrush);
    QPainterPath shackle;
    if (locked) {
        shackle.moveTo(20, 30);
        shackle.lineTo(20, 20);
        shackle.arcTo(QRectF(20, 6, 24, 28), 180, -180);
        shackle.lineTo(44, 30);
    } else {
        shackle.moveTo(20, 30);
        shackle.lineTo(20, 16);
        shackle.arcTo(QRectF(20, 2, 24, 28), 180, -180);
        shackle.lineTo(44, 20);
    }
    p.drawPath(shackle);
    // body
    p.setPen(InkPen());
    // The body is drawn after the shackle, so it covers the shackle's lower ends; gold when
    // locked, green when open.
    p.setBrush(locked ? kGold : kGreen);
    p.drawRoundedRect(QRectF(10, 28, 44, 32), 5, 5);
    p.setBrush(kInk);
    p.drawEllipse(QRectF(28, 37, 8, 8));
    p.drawRect(QRectF(30.5, 43, 3, 9));
}

void DrawLocked(QPainter& p) {
    Padlock(p, true);
}
void DrawUnlocked(QPainter& p) {
    Padlock(p, false);
}

void DrawApp(QPainter& p) {
    // a PLC module with a download arrow
    QLinearGradient g(0, 0, 0, kSize);
    g.setColorAt(0, QColor(0x3b, 0x7d, 0xd8));
    g.setColorAt(1, QColor(0x1f, 0x4e, 0x96));
    p.setPen(InkPen(2.5));
    p.setBrush(g);
    p.drawRoundedRect(QRectF(4, 4, 56, 56), 9, 9);
    p.setBrush(QColor(0x2e, 0x33, 0x3d));
    p.drawRoundedRect(QRectF(12, 36, 40, 18), 3, 3);
    // terminals
    p.setBrush(kGold);
    p.setPen(Qt::NoPen);
    // Five terminals 4.5 px wide at a 7.5 px step span x 15 to 49.5, inside the dark strip from 12
    // to 52.
    for (int i = 0; i < 5; ++i)
        p.drawRect(QRectF(15 + i * 7.5, 40, 4.5, 10));
    // arrow
    p.setPen(QPen(Qt::white, 6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.drawLine(QPointF(32, 10), QPointF(32, 28));
    p.drawLine(QPointF(23, 20), QPointF(32, 29));
    p.drawLine(QPointF(41, 20), QPointF(32, 29));
}

// Renders one icon onto a transparent premultiplied ARGB image and saves it as folder/name.png.
// The painter is scoped so it ends before the save, and a failed save is reported on stderr and
// gives false.
bool Write(const QString& folder, const char* name, const std::function<void(QPainter&)>& draw) {
    QImage image(kSize, kSize, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    {
        QPainter p(&image);
        p.setRenderHint(QPainter::Antialiasing);
        draw(p);
    }
    const QString path = folder + QLatin1Char('/') + QLatin1String(name) + QStringLiteral(".png");
    if (!image.save(path)) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
        return false;
    }
    return true;
}

} // namespace

int main(int argc, char** argv) {
    // Fonts and text drawing in DrawHelp need the application object to exist first.
    QGuiApplication app(argc, argv);
    // The output folder is the first argument, else the current folder; it is not created here.
    const QString folder = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral(".");
    // &= rather than && lets every icon be tried even after a failure; the exit code is 1 when any
    // save failed.
    bool ok = true;
    ok &= Write(folder, "app", DrawApp);
    ok &= Write(folder, "locked", DrawLocked);
    ok &= Write(folder, "unlocked", DrawUnlocked);
    ok &= Write(folder, "new", DrawNew);
    ok &= Write(folder, "open", DrawOpen);
    ok &= Write(folder, "save", DrawSave);
    ok &= Write(folder, "saveas", DrawSaveAs);
    ok &= Write(folder, "help", DrawHelp);
    ok &= Write(folder, "exit", DrawExit);
    return ok ? 0 : 1;
}
