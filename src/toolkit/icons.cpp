#include "toolkit/printer.h"

#include <QFileInfo>
#include <QImageReader>
#include <QPixmap>

namespace tk {

QIcon loadIcon(const QString& path)
{
    if (!QFileInfo(path).isFile())
        return QIcon();
    QImageReader reader(path);
    QIcon icon;
    // An .ico file holds one image per size; the icon gets them all.
    do {
        const QImage image = reader.read();
        if (image.isNull())
            break;
        icon.addPixmap(QPixmap::fromImage(image));
    } while (reader.jumpToNextImage());
    return icon;
}

} // namespace tk
