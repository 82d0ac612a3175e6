#include "toolkit/commandbutton.h"

#include "toolkit/propvalues.h"

#include <QPushButton>

namespace tk {

using PropValue::isName;

CommandButton::CommandButton(Form* form, const QString& name, int index)
    : Control(form, QStringLiteral("CommandButton"), name, index, new QPushButton)
{
    auto* b = static_cast<QPushButton*>(m_widget);
    b->setAutoDefault(false);
    QObject::connect(b, &QPushButton::clicked, b, [this] { raiseClick(); });
}

QString CommandButton::caption() const
{
    return static_cast<QPushButton*>(m_widget)->text();
}

void CommandButton::setCaption(const QString& caption)
{
    static_cast<QPushButton*>(m_widget)->setText(caption);
}

void CommandButton::setDefault(bool on)
{
    auto* b = static_cast<QPushButton*>(m_widget);
    b->setProperty("tkDefault", on);
    b->setDefault(on);
}

bool CommandButton::isDefault() const
{
    return m_widget->property("tkDefault").toBool();
}

void CommandButton::setCancel(bool on)
{
    m_widget->setProperty("tkCancel", on);
}

bool CommandButton::isCancel() const
{
    return m_widget->property("tkCancel").toBool();
}

void CommandButton::setFont(const QString& face, double pointSize, bool bold)
{
    setFontOf(face, pointSize, bold);
}

QVariant CommandButton::prop(const QString& name, int sub) const
{
    if (isName(name, "Caption"))
        return caption();
    if (isName(name, "Default"))
        return isDefault();
    if (isName(name, "Cancel"))
        return isCancel();
    return Control::prop(name, sub);
}

bool CommandButton::setProp(const QString& name, const QVariant& value, int sub)
{
    QString t;
    bool b = false;
    if (isName(name, "Caption")) {
        if (!PropValue::toText(value, &t))
            return false;
        setCaption(t);
        return true;
    }
    if (isName(name, "Default") || isName(name, "Cancel")) {
        if (!PropValue::toBool(value, &b))
            return false;
        isName(name, "Default") ? setDefault(b) : setCancel(b);
        return true;
    }
    return Control::setProp(name, value, sub);
}

} // namespace tk
