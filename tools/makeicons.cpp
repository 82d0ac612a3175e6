// Draws the program's three window icons into a directory, and with a second directory also the
// launcher icon in the sizes of the desktop's icon theme: makeicons DIR [LAUNCHER_DIR].
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPainterPath>

#include <cstdio>

namespace {

// All lengths are multiples of a sixteenth of the size, so the same drawing fits each icon size.
QImage clockFace(const QColor& ring, const QColor& face, int size)
{
    QImage img(size, size, QImage::Format_ARGB32);
    // A new QImage has undefined pixels, so it is cleared before painting.
    img.fill(Qt::transparent);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    const qreal m = size / 16.0;
    // The pen straddles the outline: 0.75 m lies outside the ellipse, within the margin of m.
    p.setPen(QPen(ring, 1.5 * m));
    p.setBrush(face);
    p.drawEllipse(QRectF(m, m, size - 2 * m, size - 2 * m));
    p.setPen(QPen(Qt::black, 1.2 * m, Qt::SolidLine, Qt::RoundCap));
    const QPointF c(size / 2.0, size / 2.0);
    // The hands show three o'clock. At size 32, m is 2, and they run from (16, 16) up to (16, 7)
    // and right to (23, 16).
    p.drawLine(c, QPointF(c.x(), 3.5 * m));
    p.drawLine(c, QPointF(size - 4.5 * m, c.y()));
    return img;
}

// The klokked-in face is also the program's launcher icon.
QImage inFace(int size)
{
    return clockFace(QColor(0, 110, 0), QColor(170, 240, 170), size);
}

QImage alert(int size)
{
    QImage img(size, size, QImage::Format_ARGB32);
    img.fill(Qt::transparent);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    const qreal m = size / 16.0;
    QPainterPath tri;
    // At size 32 the corners are (16, 2), (30, 29) and (2, 29).
    tri.moveTo(size / 2.0, m);
    tri.lineTo(size - m, size - 1.5 * m);
    tri.lineTo(m, size - 1.5 * m);
    tri.closeSubpath();
    p.setPen(QPen(QColor(120, 60, 0), m));
    p.setBrush(QColor(255, 200, 0));
    p.drawPath(tri);
    p.setPen(QPen(Qt::black, 1.6 * m, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(size / 2.0, 5 * m), QPointF(size / 2.0, 10 * m));
    // The round cap turns this single point into a dot as wide as the pen, 3.2 pixels at size 32.
    p.drawPoint(QPointF(size / 2.0, 12.5 * m));
    return img;
}

} // namespace

int main(int argc, char** argv)
{
    // Qt removes the options it knows itself from argc and argv, so the count is checked after
    // this line.
    QGuiApplication app(argc, argv);
    if (argc != 2 && argc != 3) {
        std::fprintf(stderr, "usage: makeicons DIR [LAUNCHER_DIR]\n");
        return 2;
    }
    const QString dir = QString::fromLocal8Bit(argv[1]);
    const struct
    {
        const char* name;
        QImage image;
    } icons[] = {
        {"In.ico", inFace(32)},
        {"Out.ico", clockFace(QColor(160, 0, 0), QColor(250, 180, 180), 32)},
        {"Alert.ico", alert(32)},
    };
    for (const auto& icon : icons) {
        const QString path = dir + QLatin1Char('/') + QLatin1String(icon.name);
        // The first failure ends the run with 1; icons written before it stay in place.
        if (!icon.image.save(path, "ICO")) {
            std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
            return 1;
        }
    }
    if (argc == 3) {
        const QString launcherDir = QString::fromLocal8Bit(argv[2]);
        // Each size is drawn anew and not scaled from one image, so m goes from 1 at 16 pixels to
        // 16 at 256.
        for (const int size : {16, 22, 24, 32, 48, 64, 128, 256}) {
            const QString path = QStringLiteral("%1/klokktime-%2.png").arg(launcherDir).arg(size);
            if (!inFace(size).save(path, "PNG")) {
                std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
                return 1;
            }
        }
    }
    return 0;
}
