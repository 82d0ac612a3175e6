/*
 * Clears, writes and reads the system clipboard's text; when Qt gives no clipboard, writes do
 * nothing and reads return an empty string.
 */
#include "toolkit/printer.h"

#include <QClipboard>
#include <QGuiApplication>

namespace tk::Clipboard {

void clear()
{
    if (QClipboard* c = QGuiApplication::clipboard())
        c->clear(QClipboard::Clipboard);
}

void setText(const QString& text)
{
    if (QClipboard* c = QGuiApplication::clipboard())
        c->setText(text, QClipboard::Clipboard);
}

QString text()
{
    QClipboard* c = QGuiApplication::clipboard();
    return c ? c->text(QClipboard::Clipboard) : QString();
}

} // namespace tk::Clipboard
