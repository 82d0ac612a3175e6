#pragma once

#include "toolkit/control.h"

namespace tk {

/** "CheckBox": Value 0 unchecked, 1 checked, 2 greyed. Click when the value changes. */
class CheckBox : public Control
{
public:
    CheckBox(Form* form, const QString& name, int index = -1);
    QString caption() const;
    void setCaption(const QString& caption);
    int value() const;
    void setValue(int value);
    QVariant prop(const QString& name, int sub = -1) const override;
    bool setProp(const QString& name, const QVariant& value, int sub = -1) override;
};

} // namespace tk
