#pragma once

#include "toolkit/control.h"

namespace tk {

/**
 * "CommandButton": a push button; Click on press, on Space, on Enter while it has the focus, on Enter
 * anywhere in the window when it is the default button and on Esc when it is the cancel button.
 */
class CommandButton : public Control
{
public:
    CommandButton(Form* form, const QString& name, int index = -1);
    QString caption() const;
    void setCaption(const QString& caption);
    void setDefault(bool on);
    bool isDefault() const;
    void setCancel(bool on);
    bool isCancel() const;
    void setFont(const QString& face, double pointSize, bool bold = false);
    QVariant prop(const QString& name, int sub = -1) const override;
    bool setProp(const QString& name, const QVariant& value, int sub = -1) override;
};

} // namespace tk
