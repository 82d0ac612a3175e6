#pragma once

#include "toolkit/control.h"

namespace tk {

/**
 * "OptionButton": one of a group in the same container; selecting one clears the others.
 * Click when it becomes selected, by the user or in code.
 */
class OptionButton : public Control
{
public:
    OptionButton(Form* form, const QString& name, int index = -1);
    QString caption() const;
    void setCaption(const QString& caption);
    bool value() const;
    void setValue(bool selected);
    QVariant prop(const QString& name, int sub = -1) const override;
    bool setProp(const QString& name, const QVariant& value, int sub = -1) override;

private:
    void clearOthers();
};

} // namespace tk
