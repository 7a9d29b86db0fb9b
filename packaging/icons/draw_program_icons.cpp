// Draws the program icon and the .ZDC file icon for the desktop's icon theme: one scalable
// SVG each and PNGs of the usual sizes, from one list of shapes so that every size shows
// the same picture. The files it writes are committed beside it; build by hand, see
// packaging/CMakeLists.txt.

#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QTextStream>

#include <cstdio>
#include <vector>

namespace {

// Same palette as the designer's tool bar icons.
const QColor kInk(0x2b, 0x3a, 0x55);
// kTop and kBottom are the two ends of the vertical body gradient, used both by Paint and by the
// gradient that Svg writes into its defs.
const QColor kPaper(0xfb, 0xfb, 0xf7);
const QColor kFold(0xdd, 0xe3, 0xee);
const QColor kBlue(0x2f, 0x6f, 0xc7);
const QColor kGold(0xe8, 0xb3, 0x2e);
const QColor kModule(0x2e, 0x33, 0x3d);
const QColor kTop(0x3b, 0x7d, 0xd8);
const QColor kBottom(0x1f, 0x4e, 0x96);

// One shape on the 64 x 64 grid: a closed polygon or rounded rectangle that is filled, or
// an open polyline that is stroked.
struct Shape {
    std::vector<QPointF> points; // polygon or polyline; empty for a rectangle
    // Used only when points is empty; the radius goes to both axes in Paint and is written as rx
    // in the SVG.
    QRectF rect;
    qreal radius = 0;
    QColor fill;           // invalid: no fill
    // Takes precedence over fill in both Paint and Svg, but the polygon-or-polyline choice for a
    // point list still goes by fill alone.
    bool gradient = false; // fill from kTop to kBottom
    QColor stroke;         // invalid: no outline
    qreal width = 0;
};

using Picture = std::vector<Shape>;

// Leaves points empty, so Paint and Svg take the rounded-rectangle branch; the default stroke is
// an invalid QColor, which means no outline.
Shape Box(QRectF r, qreal radius, QColor fill, QColor stroke = {}, qreal width = 0) {
    Shape s;
    s.rect = r;
    s.radius = radius;
    s.fill = fill;
    s.stroke = stroke;
    s.width = width;
    return s;
}

// fill stays invalid, so the points are drawn and written as an open, stroked polyline.
Shape Line(std::vector<QPointF> points, QColor colour, qreal width) {
    Shape s;
    s.points = std::move(points);
    s.stroke = colour;
    s.width = width;
    return s;
}

// Starts from Line and only adds a valid fill, which is what switches Paint to drawPolygon and Svg
// to a polygon element.
Shape Polygon(std::vector<QPointF> points, QColor fill, QColor stroke, qreal width) {
    Shape s = Line(std::move(points), stroke, width);
    s.fill = fill;
    return s;
}

// The PLC module with its terminals and a download arrow, as on the window icon.
void Module(Picture& pic, QRectF r, int terminals, QColor arrow, QPointF arrowTop,
            qreal arrowLength) {
    pic.push_back(Box(r, 3, kModule, kInk, 2.5));
    // Terminals share the width inside a 3-unit margin on each side. For the program icon, (40 -
    // 6) / 5 = 6.8 per terminal, and each terminal is 6.8 * 0.6 = 4.08 wide after a gap of 1.36.
    const qreal step = (r.width() - 6) / terminals;
    for (int i = 0; i < terminals; ++i)
        pic.push_back(Box(
            QRectF(r.left() + 3 + i * step + step * 0.2, r.top() + 4, step * 0.6, r.height() - 8),
            0, kGold));
    // The chevron's point sits one unit below the end of the shaft, and its arms reach 9 units
    // back up on each side. With arrowTop (32, 10) and length 18, the shaft runs to (32, 28), the
    // tip is (32, 29) and the arms end at (23, 20) and (41, 20).
    const QPointF tip = arrowTop + QPointF(0, arrowLength + 1);
    pic.push_back(Line({arrowTop, arrowTop + QPointF(0, arrowLength)}, arrow, 6));
    pic.push_back(Line({tip + QPointF(-9, -9), tip, tip + QPointF(9, -9)}, arrow, 6));
}

Picture ProgramIcon() {
    Picture pic;
    // No fill colour, but gradient is set, so the body is filled from kTop to kBottom and outlined
    // in kInk.
    Shape body = Box(QRectF(4, 4, 56, 56), 9, {}, kInk, 2.5);
    body.gradient = true;
    pic.push_back(body);
    // Pushed after the body, so Paint draws the module and its arrow over it; the arrow ends above
    // the module's top edge at y 36.
    Module(pic, QRectF(12, 36, 40, 18), 5, Qt::white, QPointF(32, 10), 18);
    return pic;
}

Picture FileIcon() {
    Picture pic;
    const QRectF page(10, 3, 44, 58);
    const qreal fold = 14;
    // The page's top-right corner is cut by the fold. With the page at x 10..54 and a fold of 14,
    // the cut runs from (40, 3) to (54, 17).
    pic.push_back(Polygon({page.topLeft(),
                           {page.right() - fold, page.top()},
                           {page.right(), page.top() + fold},
                           page.bottomRight(),
                           page.bottomLeft()},
                          kPaper, kInk, 2.5));
    // The folded-over corner is the triangle (40, 3), (40, 17), (54, 17), drawn over the page in
    // its own shade.
    pic.push_back(Polygon({{page.right() - fold, page.top()},
                           {page.right() - fold, page.top() + fold},
                           {page.right(), page.top() + fold}},
                          kFold, kInk, 2.5));
    // The module is narrower here: (32 - 6) / 4 = 6.5 units per terminal.
    Module(pic, QRectF(16, 40, 32, 15), 4, kBlue, QPointF(32, 12), 16);
    return pic;
}

// Draws the shapes in list order, so later shapes cover earlier ones. Pen and brush are set again
// for every shape, so nothing carries over from one shape to the next.
void Paint(QPainter& p, const Picture& pic) {
    for (const Shape& s : pic) {
        if (s.stroke.isValid())
            p.setPen(QPen(s.stroke, s.width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        else
            p.setPen(Qt::NoPen);
        if (s.gradient) {
            // Given in 64-grid coordinates, so under the painter's scale it spans the whole icon
            // at every size, like the userSpaceOnUse gradient in the SVG.
            QLinearGradient g(0, 0, 0, 64);
            g.setColorAt(0, kTop);
            g.setColorAt(1, kBottom);
            p.setBrush(g);
        } else {
            p.setBrush(s.fill.isValid() ? QBrush(s.fill) : QBrush(Qt::NoBrush));
        }
        if (s.points.empty()) {
            p.drawRoundedRect(s.rect, s.radius, s.radius);
        } else if (s.fill.isValid()) {
            p.drawPolygon(s.points.data(), static_cast<int>(s.points.size()));
        } else {
            p.drawPolyline(s.points.data(), static_cast<int>(s.points.size()));
        }
    }
}

// The viewBox is the same 64 x 64 grid that the shapes use, so coordinates are written unscaled.
QString Svg(const Picture& pic) {
    QString text;
    QTextStream out(&text);
    out << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        << "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"64\" height=\"64\" "
           "viewBox=\"0 0 64 64\">\n"
        << "  <defs><linearGradient id=\"body\" x1=\"0\" y1=\"0\" x2=\"0\" y2=\"64\" "
           "gradientUnits=\"userSpaceOnUse\"><stop offset=\"0\" stop-color=\""
        << kTop.name() << "\"/><stop offset=\"1\" stop-color=\"" << kBottom.name()
        << "\"/></linearGradient></defs>\n";
    for (const Shape& s : pic) {
        const QString fill = s.gradient
                                 ? QStringLiteral("url(#body)")
                                 : (s.fill.isValid() ? s.fill.name() : QStringLiteral("none"));
        QString style = QStringLiteral("fill=\"%1\"").arg(fill);
        if (s.stroke.isValid())
            style += QStringLiteral(" stroke=\"%1\" stroke-width=\"%2\" stroke-linecap=\"round\" "
                                    "stroke-linejoin=\"round\"")
                         .arg(s.stroke.name())
                         .arg(s.width);
        if (s.points.empty()) {
            out << "  <rect x=\"" << s.rect.x() << "\" y=\"" << s.rect.y() << "\" width=\""
                << s.rect.width() << "\" height=\"" << s.rect.height() << "\" rx=\"" << s.radius
                << "\" " << style << "/>\n";
        } else {
            // The element is chosen the same way Paint chooses between drawPolygon and
            // drawPolyline: by whether fill is valid.
            out << "  <" << (s.fill.isValid() ? "polygon" : "polyline") << " points=\"";
            for (std::size_t i = 0; i < s.points.size(); ++i)
                out << (i ? " " : "") << s.points[i].x() << ',' << s.points[i].y();
            out << "\" " << style << "/>\n";
        }
    }
    out << "</svg>\n";
    return text;
}

bool WriteAll(const QString& folder, const char* name, const Picture& pic) {
    bool ok = true;
    // Each size is painted fresh from the shapes rather than scaled from another image.
    for (int size : {16, 22, 24, 32, 48, 64, 128, 256}) {
        QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        {
            QPainter p(&image);
            p.setRenderHint(QPainter::Antialiasing);
            // Maps the 64 grid onto the image. At 16 pixels the factor is 0.25, so the 56-unit
            // body becomes 14 pixels.
            p.scale(size / 64.0, size / 64.0);
            Paint(p, pic);
        }
        // %2 appears twice, so 48 gives folder/48x48/name.png. The size folders and the scalable
        // folder are not created here; a save into a missing one fails and is reported.
        const QString path =
            QStringLiteral("%1/%2x%2/%3.png").arg(folder).arg(size).arg(QLatin1String(name));
        // One failed size does not stop the others; it only makes the result false.
        if (!image.save(path)) {
            std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
            ok = false;
        }
    }
    QFile svg(QStringLiteral("%1/scalable/%2.svg").arg(folder, QLatin1String(name)));
    if (!svg.open(QIODevice::WriteOnly) || svg.write(Svg(pic).toUtf8()) < 0) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(svg.fileName()));
        ok = false;
    }
    return ok;
}

} // namespace

int main(int argc, char** argv) {
    QGuiApplication app(argc, argv);
    // The output folder is the first argument, or the current directory when none is given.
    const QString folder = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral(".");
    bool ok = WriteAll(folder, "korvadovava-rozodaze", ProgramIcon());
    // &= still writes the file icon when the program icon failed; the exit status is 1 if any file
    // could not be written.
    ok &= WriteAll(folder, "application-x-zdc", FileIcon());
    return ok ? 0 : 1;
}
