#pragma once

#include "toolkit/control.h"

namespace tk {

/** "TextBox": a one-line or multi-line text. Change is raised for every change, typed or set in code. */
class TextBox : public Control
{
public:
    TextBox(Form* form, const QString& name, int index = -1);
    QString text() const;
    void setText(const QString& text);
    void setMultiLine(bool on);
    bool multiLine() const;
    void setLocked(bool on);
    void selectAll();
    QVariant prop(const QString& name, int sub = -1) const override;
    bool setProp(const QString& name, const QVariant& value, int sub = -1) override;
};

} // namespace tk
