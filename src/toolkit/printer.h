#pragma once

#include <QIcon>
#include <QString>
#include <QStringList>

namespace tk {

/**
 * The printer: lines are printed one by one and the document is released by endDoc().
 * It prints to the system's default printer, or into a PDF file when one is set.
 */
class Printer
{
public:
    static bool hasDefaultPrinter();
    static QString defaultPrinterName();

    /** Prints into this PDF file instead of the default printer. */
    void setPdfFile(const QString& path);
    void printLine(const QString& text = QString());
    /** Renders the lines and releases the document; false with error() when that fails. */
    bool endDoc();
    QString error() const { return m_error; }
    QStringList lines() const { return m_lines; }

private:
    QStringList m_lines;
    QString m_pdfFile;
    QString m_error;
};

/** The system clipboard as plain text. */
namespace Clipboard {
void clear();
void setText(const QString& text);
QString text();
} // namespace Clipboard

/** Loads an icon from an ".ico" file; a null icon when it is missing or unreadable. */
QIcon loadIcon(const QString& path);
} // namespace tk
