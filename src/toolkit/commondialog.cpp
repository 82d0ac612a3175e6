/*
 * Lets a program choose a file through a modal Qt dialog that is set up from plain text fields.
 * The fields can be filled directly or by name through setProp(); showOpen() reads them, runs the
 * dialog and writes the chosen path back to fileName. The control has no widget of its own, so the
 * dialog exists only during that call. Names not handled here go on to Control.
 */
#include "toolkit/commondialog.h"

#include "toolkit/form.h"
#include "toolkit/propvalues.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QSettings>
#include <QTemporaryDir>
#include <QWidget>

namespace tk {

using PropValue::isName;

namespace {
// "*.mdb" stays as it is; "Databases|*.mdb|All|*.*" becomes "Databases (*.mdb)" and "All (*.*)".
QStringList nameFilters(const QString& filter)
{
    if (filter.trimmed().isEmpty())
        return {};
    const QStringList parts = filter.split(QLatin1Char('|'));
    if (parts.size() < 2)
        return {filter.trimmed()};
    QStringList result;
    // Parts are taken in pairs of label and patterns, and a last label without patterns is
    // dropped. Qt separates patterns by blanks, so "Text|*.txt;*.csv" gives "Text (*.txt *.csv)".
    for (int i = 0; i + 1 < parts.size(); i += 2) {
        QString patterns = parts.at(i + 1);
        patterns.replace(QLatin1Char(';'), QLatin1Char(' '));
        result << QStringLiteral("%1 (%2)").arg(parts.at(i).trimmed(), patterns.trimmed());
    }
    return result;
}
} // namespace

CommonDialog::CommonDialog(Form* form, const QString& name, int index)
    : Control(form, QStringLiteral("CommonDialog"), name, index, nullptr, HasPlace)
{
}

bool CommonDialog::showOpen()
{
    // A hidden form is not used as parent; the dialog then opens as a window of its own.
    QWidget* parent = form()->widget()->isVisible() ? form()->widget() : nullptr;
    // The dialog keeps its history in Qt's own settings file under the user's home; the program writes
    // nothing outside its directory, so that file goes to a folder that is gone with the dialog.
    QTemporaryDir scratch;
    // scratch is declared before the dialog and so destroyed after it: QFileDialog saves its
    // settings in its destructor and needs the folder until then. Without a temporary folder the
    // current directory takes its place.
    const QString settingsDir = scratch.isValid() ? scratch.path() : QDir::currentPath();
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, settingsDir);
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, settingsDir);
    QFileDialog dialog(parent, dialogTitle.isEmpty() ? QStringLiteral("Open") : dialogTitle);
    dialog.setOption(QFileDialog::DontUseNativeDialog, true);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    // Without FileMustExist the user may also type the name of a file that does not exist yet.
    dialog.setFileMode((flags & FileFlags::FileMustExist) ? QFileDialog::ExistingFile : QFileDialog::AnyFile);
    dialog.setOption(QFileDialog::ReadOnly, false);
    const QStringList filters = nameFilters(filter);
    if (!filters.isEmpty())
        dialog.setNameFilters(filters);
    // Both ".mdb" and "mdb" are accepted and give the suffix "mdb".
    if (!defaultExt.isEmpty())
        dialog.setDefaultSuffix(defaultExt.startsWith(QLatin1Char('.')) ? defaultExt.mid(1) : defaultExt);
    const QFileInfo proposed(fileName);
    // The starting folder is initDir, else the folder of an absolute fileName, else the current
    // directory. A relative fileName only supplies the proposed name.
    QString dir = initDir;
    if (dir.isEmpty() && !fileName.isEmpty() && proposed.isAbsolute())
        dir = proposed.absolutePath();
    if (dir.isEmpty())
        dir = QDir::currentPath();
    dialog.setDirectory(dir);
    if (!fileName.isEmpty())
        dialog.selectFile(proposed.fileName());
    dialog.setWindowModality(Qt::ApplicationModal);
    // Cancelling leaves fileName as it was.
    if (dialog.exec() != QDialog::Accepted)
        return false;
    const QStringList chosen = dialog.selectedFiles();
    if (chosen.isEmpty())
        return false;
    fileName = QFileInfo(chosen.first()).absoluteFilePath();
    return true;
}

QVariant CommonDialog::prop(const QString& name, int sub) const
{
    if (isName(name, "DialogTitle"))
        return dialogTitle;
    if (isName(name, "Filter"))
        return filter;
    if (isName(name, "DefaultExt"))
        return defaultExt;
    if (isName(name, "FileName"))
        return fileName;
    // Derived from fileName and read-only: setProp() has no case for it.
    if (isName(name, "FileTitle"))
        return QFileInfo(fileName).fileName();
    if (isName(name, "InitDir"))
        return initDir;
    if (isName(name, "Flags"))
        return flags;
    return Control::prop(name, sub);
}

bool CommonDialog::setProp(const QString& name, const QVariant& value, int sub)
{
    QString t;
    if (isName(name, "Flags")) {
        int f = 0;
        if (!PropValue::toInt(value, &f))
            return false;
        flags = f;
        return true;
    }
    // Picks the text field the name stands for, so that conversion and storing are written once.
    // The value is converted into t first, and a failed conversion leaves the field unchanged.
    QString* field = isName(name, "DialogTitle")  ? &dialogTitle
                     : isName(name, "Filter")     ? &filter
                     : isName(name, "DefaultExt") ? &defaultExt
                     : isName(name, "FileName")   ? &fileName
                     : isName(name, "InitDir")    ? &initDir
                                                  : nullptr;
    if (field) {
        if (!PropValue::toText(value, &t))
            return false;
        *field = t;
        return true;
    }
    return Control::setProp(name, value, sub);
}

} // namespace tk
