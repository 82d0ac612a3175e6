#pragma once

#include "toolkit/control.h"

#include <QStringList>

namespace tk {

/** Combo box styles. */
namespace ComboStyle {
constexpr int DropDownCombo = 0, SimpleCombo = 1, DropDownList = 2;
} // namespace ComboStyle

/**
 * "ComboBox": a text with a drop-down list. Click when an entry is picked or ListIndex is set in code;
 * Change when the text is typed.
 */
class ComboBox : public Control
{
public:
    ComboBox(Form* form, const QString& name, int index = -1, int style = ComboStyle::DropDownCombo);
    QString text() const;
    void setText(const QString& text);
    void addItem(const QString& item, int position = -1);
    void removeItem(int position);
    void clear();
    int listCount() const;
    QString list(int position) const;
    int listIndex() const;  ///< -1 when no entry is selected (a typed text selects none)
    void setListIndex(int position);
    void setSorted(bool on); ///< entries then keep case-insensitive order as they are added
    bool sorted() const;
    QVariant prop(const QString& name, int sub = -1) const override;
    bool setProp(const QString& name, const QVariant& value, int sub = -1) override;
};

} // namespace tk
