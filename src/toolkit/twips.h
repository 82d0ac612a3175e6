#pragma once

#include <QColor>
#include <QFont>
#include <QString>

namespace tk {

/** Twips per pixel at the screen's logical DPI (15 at 96 DPI). */
double twipsPerPixel();
int twipsToPixels(double twips);
double pixelsToTwips(int pixels);

/** A colour in the &H00BBGGRR& form as a QColor, and back. */
QColor colorFromBgr(quint32 bgr);
quint32 bgrFromColor(const QColor& color);

/** A font by the program's face name ("MS Sans Serif" becomes the platform's sans-serif). */
QFont makeFont(const QString& face, double pointSize, bool bold = false);

} // namespace tk
