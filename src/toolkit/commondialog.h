#pragma once

#include "toolkit/control.h"

namespace tk {

/** Flags of the file-open dialog. */
namespace FileFlags {
constexpr int ReadOnly = 0x1, HideReadOnly = 0x4, PathMustExist = 0x800, FileMustExist = 0x1000;
} // namespace FileFlags

/** "CommonDialog": the file-open dialog (the real QFileDialog, not a native one, so it can be driven). */
class CommonDialog : public Control
{
public:
    CommonDialog(Form* form, const QString& name, int index = -1);
    QString dialogTitle;
    QString filter; ///< "*.mdb", or "Text|*.txt" pairs
    QString defaultExt;
    QString fileName; ///< proposed name in, the chosen full path out
    QString initDir;
    int flags = 0;
    /** Shows the dialog modally; false when the user cancelled. */
    bool showOpen();
    QVariant prop(const QString& name, int sub = -1) const override;
    bool setProp(const QString& name, const QVariant& value, int sub = -1) override;
};

} // namespace tk
