#pragma once

#include "toolkit/control.h"

namespace tk {

/** "CommandButton": a push button; Click on press, on Space, and on Enter when it is the default button. */
class CommandButton : public Control
{
public:
    CommandButton(Form* form, const QString& name, int index = -1);
    QString caption() const;
    void setCaption(const QString& caption);
    void setDefault(bool on);
    void setFont(const QString& face, double pointSize, bool bold = false);
    QVariant prop(const QString& name, int sub = -1) const override;
    bool setProp(const QString& name, const QVariant& value, int sub = -1) override;
};

} // namespace tk
