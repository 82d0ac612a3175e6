#pragma once

#include "toolkit/control.h"

namespace tk {

/** Text alignment of labels and text boxes. */
namespace Alignment {
constexpr int Left = 0, Right = 1, Center = 2;
} // namespace Alignment

/** "Label": a caption. */
class Label : public Control
{
public:
    Label(Form* form, const QString& name, int index = -1);
    QString caption() const;
    void setCaption(const QString& caption);
    /** One line only: a caption too long for the label ends in an ellipsis. */
    void setSingleLine(bool on);
    /** The text as the label shows it (cut with an ellipsis on a single line). */
    QString shownText() const;
    void setAlignment(int alignment);
    int alignment() const { return m_alignment; }
    void setFont(const QString& face, double pointSize, bool bold = false);
    QVariant prop(const QString& name, int sub = -1) const override;
    bool setProp(const QString& name, const QVariant& value, int sub = -1) override;

private:
    int m_alignment = Alignment::Left;
};

} // namespace tk
