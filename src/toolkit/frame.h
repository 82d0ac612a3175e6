#pragma once

#include "toolkit/control.h"

namespace tk {

/** "Frame": a captioned container; controls placed in it are positioned inside it. */
class Frame : public Control
{
public:
    Frame(Form* form, const QString& name, int index = -1);
    QString caption() const;
    void setCaption(const QString& caption);
    QVariant prop(const QString& name, int sub = -1) const override;
    bool setProp(const QString& name, const QVariant& value, int sub = -1) override;
};

} // namespace tk
