/*
 * Wraps a QCheckBox as a control whose state is the number 0, 1 or 2 and whose caption and value
 * can also be reached by property name. User clicks and setValue meet in the widget's state
 * change, which raises Click.
 */
#include "toolkit/checkbox.h"

#include "toolkit/propvalues.h"

#include <QCheckBox>

namespace tk {

namespace {
/** A user's click turns a greyed or checked box off and an unchecked one on. */
class TwoWayCheckBox : public QCheckBox
{
protected:
    void nextCheckState() override
    {
        // A tristate QCheckBox would step through the greyed state on clicks, and setValue(2)
        // leaves the box tristate; here grey can be set from code only.
        setCheckState(checkState() == Qt::Unchecked ? Qt::Checked : Qt::Unchecked);
    }
};
} // namespace

using PropValue::isName;

CheckBox::CheckBox(Form* form, const QString& name, int index)
    : Control(form, QStringLiteral("CheckBox"), name, index, new TwoWayCheckBox)
{
    auto* b = static_cast<QCheckBox*>(m_widget);
    // The signal comes only on a real change, so setting the value already held raises no Click.
    QObject::connect(b, &QCheckBox::stateChanged, b, [this] { raiseClick(); });
}

QString CheckBox::caption() const
{
    return static_cast<QCheckBox*>(m_widget)->text();
}

void CheckBox::setCaption(const QString& caption)
{
    static_cast<QCheckBox*>(m_widget)->setText(caption);
}

int CheckBox::value() const
{
    switch (static_cast<QCheckBox*>(m_widget)->checkState()) {
    case Qt::Checked:
        return 1;
    case Qt::PartiallyChecked:
        return 2;
    default:
        return 0;
    }
}

void CheckBox::setValue(int value)
{
    auto* b = static_cast<QCheckBox*>(m_widget);
    if (value == 2)
        b->setTristate(true);
    b->setCheckState(value == 1 ? Qt::Checked : value == 2 ? Qt::PartiallyChecked : Qt::Unchecked);
}

QVariant CheckBox::prop(const QString& name, int sub) const
{
    if (isName(name, "Caption"))
        return caption();
    if (isName(name, "Value"))
        return value();
    return Control::prop(name, sub);
}

bool CheckBox::setProp(const QString& name, const QVariant& value, int sub)
{
    if (isName(name, "Caption"))
        return PropValue::applyText(this, &CheckBox::setCaption, value);
    if (isName(name, "Value")) {
        int v = 0;
        bool b = false;
        // Numbers go first, since a Boolean cannot express 2. One outside the range, such as 3, is
        // refused without being tried as a Boolean.
        if (PropValue::toInt(value, &v)) {
            if (v < 0 || v > 2)
                return false;
        } else if (PropValue::toBool(value, &b)) {
            v = b ? 1 : 0;
        } else {
            return false;
        }
        setValue(v);
        return true;
    }
    return Control::setProp(name, value, sub);
}

} // namespace tk
