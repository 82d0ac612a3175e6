/*
 * Wraps a radio button whose grouping is done here: option buttons with the same parent widget
 * form a group. Whatever checks a button, a click or code, goes through the toggled signal, which
 * unchecks the rest of its group. Click is raised apart from that, from the clicked signal for the
 * user and from setValue for code, because setChecked does not emit clicked.
 */
#include "toolkit/optionbutton.h"

#include "toolkit/form.h"
#include "toolkit/propvalues.h"

#include <QRadioButton>

namespace tk {

namespace {
/** A user's click selects the option; clicking a selected one leaves it selected. */
class OptionWidget : public QRadioButton
{
protected:
    void nextCheckState() override
    {
        // With auto-exclusion off the base class would flip the state, so a second click would
        // leave the group without a selection.
        if (!isChecked())
            setChecked(true);
    }
};
} // namespace

using PropValue::isName;

OptionButton::OptionButton(Form* form, const QString& name, int index)
    : Control(form, QStringLiteral("OptionButton"), name, index, new OptionWidget)
{
    auto* b = static_cast<QRadioButton*>(m_widget);
    // The group is the container, kept by the toolkit, so that code can also clear every option.
    b->setAutoExclusive(false);
    QObject::connect(b, &QRadioButton::toggled, b, [this](bool on) {
        if (on)
            clearOthers();
    });
    QObject::connect(b, &QRadioButton::clicked, b, [this] { raiseClick(); });
}

// Unchecking another button emits toggled(false), which the constructor's handler ignores, so this
// does not call itself again.
void OptionButton::clearOthers()
{
    for (int i = 0; i < m_form->controlCount(); ++i) {
        Control* c = m_form->control(i);
        if (c == this || !dynamic_cast<OptionButton*>(c) || !c->widget())
            continue;
        // Options in two different frames of one form are separate groups.
        if (c->widget()->parentWidget() != m_widget->parentWidget())
            continue;
        auto* other = static_cast<QRadioButton*>(c->widget());
        if (other->isChecked())
            other->setChecked(false);
    }
}

QString OptionButton::caption() const
{
    return static_cast<QRadioButton*>(m_widget)->text();
}

void OptionButton::setCaption(const QString& caption)
{
    static_cast<QRadioButton*>(m_widget)->setText(caption);
}

bool OptionButton::value() const
{
    return static_cast<QRadioButton*>(m_widget)->isChecked();
}

void OptionButton::setValue(bool selected)
{
    auto* b = static_cast<QRadioButton*>(m_widget);
    if (b->isChecked() == selected)
        return;
    // The toggled handler runs inside this call, so the others are already cleared when Click is
    // raised.
    b->setChecked(selected);
    if (selected)
        raiseClick();
}

QVariant OptionButton::prop(const QString& name, int sub) const
{
    if (isName(name, "Caption"))
        return caption();
    if (isName(name, "Value"))
        return value();
    return Control::prop(name, sub);
}

bool OptionButton::setProp(const QString& name, const QVariant& value, int sub)
{
    bool b = false;
    if (isName(name, "Caption"))
        return PropValue::applyText(this, &OptionButton::setCaption, value);
    if (isName(name, "Value")) {
        if (!PropValue::toBool(value, &b))
            return false;
        setValue(b);
        return true;
    }
    return Control::setProp(name, value, sub);
}

} // namespace tk
