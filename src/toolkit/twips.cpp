/*
 * Converts twips to pixels and back, BGR colour numbers to QColor and back, and a face name to a
 * font. Both twip conversions ask twipsPerPixel anew on each call, so they follow the primary
 * screen's current DPI.
 */
#include "toolkit/twips.h"

#include <QApplication>
#include <QGuiApplication>
#include <QPalette>
#include <QScreen>

#include <cmath>

namespace tk {

double twipsPerPixel()
{
    // 15 is the value at 96 DPI, used when there is no application or screen to ask.
    if (!qGuiApp)
        return 15.0;
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen)
        return 15.0;
    const double dpi = screen->logicalDotsPerInch();
    // An inch has 1440 twips, so 96 DPI gives 15, 120 DPI gives 12 and 144 DPI gives 10.
    return dpi > 0 ? 1440.0 / dpi : 15.0;
}

int twipsToPixels(double twips)
{
    // Rounding to whole pixels loses the remainder: at 15 twips per pixel, 100 twips become 7
    // pixels, and those convert back to 105.
    return int(std::lround(twips / twipsPerPixel()));
}

double pixelsToTwips(int pixels)
{
    return std::round(pixels * twipsPerPixel());
}

// The system colours (&H800000nn&) stand for the palette's roles.
static QColor systemColor(quint32 index)
{
    const QPalette pal = qGuiApp ? QGuiApplication::palette() : QPalette();
    switch (index) {
    case 0x05:
        return pal.color(QPalette::Base); // window background
    case 0x08:
        return pal.color(QPalette::Text); // window text
    case 0x0D:
        return pal.color(QPalette::Highlight);
    case 0x0E:
        return pal.color(QPalette::HighlightedText);
    case 0x0F:
        return pal.color(QPalette::Button); // button face
    case 0x10:
        return pal.color(QPalette::Dark); // button shadow
    case 0x11:
        return pal.color(QPalette::PlaceholderText); // grey text
    case 0x12:
        return pal.color(QPalette::ButtonText);
    case 0x14:
        return pal.color(QPalette::Light); // button highlight
    case 0x18:
        return pal.color(QPalette::ToolTipBase);
    case 0x17:
        return pal.color(QPalette::ToolTipText);
    default:
        return pal.color(QPalette::Window);
    }
}

QColor colorFromBgr(quint32 bgr)
{
    // The top bit marks a system colour and the low byte is its index: 0x80000005 is looked up as
    // 5, the palette's Base.
    if (bgr & 0x80000000u)
        return systemColor(bgr & 0xFFu);
    // Red is in the lowest byte: 0x00FF8000 has red 0, green 128 and blue 255.
    return QColor(int(bgr & 0xFF), int((bgr >> 8) & 0xFF), int((bgr >> 16) & 0xFF));
}

quint32 bgrFromColor(const QColor& color)
{
    // A QColor may be held in another model, such as HSV, hence the conversion. Alpha is dropped
    // and the top byte stays 0, so the result is not mistaken for a system colour.
    const QColor c = color.toRgb();
    return quint32(c.red()) | (quint32(c.green()) << 8) | (quint32(c.blue()) << 16);
}

QFont makeFont(const QString& face, double pointSize, bool bold)
{
    QFont font;
    const QString f = face.trimmed();
    const bool windowsSans = f.isEmpty() ||
                             f.compare(QLatin1String("MS Sans Serif"), Qt::CaseInsensitive) == 0 ||
                             f.compare(QLatin1String("Microsoft Sans Serif"), Qt::CaseInsensitive) == 0 ||
                             f.compare(QLatin1String("MS Shell Dlg"), Qt::CaseInsensitive) == 0 ||
                             f.compare(QLatin1String("MS Shell Dlg 2"), Qt::CaseInsensitive) == 0;
    if (windowsSans) {
        // The families are tried in order; the style hint guides Qt when neither is installed.
        font.setFamilies({QStringLiteral("DejaVu Sans"), QStringLiteral("Sans Serif")});
        font.setStyleHint(QFont::SansSerif);
    } else {
        font.setFamilies({f});
    }
    // Zero or a negative size keeps the default font's size, as Qt accepts only sizes above zero.
    if (pointSize > 0)
        font.setPointSizeF(pointSize);
    font.setBold(bold);
    return font;
}

} // namespace tk
