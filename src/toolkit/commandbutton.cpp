/*
 * Puts a push button behind the Control interface and fits its caption to the width it has. The
 * caption is held unwrapped in the widget, which works out the displayed text anew when the
 * caption, the size or the font changes. Clicks travel from Qt's signal to raiseClick(), while the
 * default and cancel marks are kept as dynamic properties on the widget. Property access by name
 * tries the button's own names first and then falls back to Control.
 */
#include "toolkit/commandbutton.h"

#include "toolkit/propvalues.h"

#include <QEvent>
#include <QFontMetrics>
#include <QPushButton>

namespace tk {

using PropValue::isName;

namespace {

// A caption too wide for its button is broken at blanks onto further lines, as such buttons do.
class CaptionButton : public QPushButton
{
public:
    void setCaption(const QString& caption)
    {
        m_caption = caption;
        rewrap();
    }
    QString caption() const { return m_caption; }

protected:
    void resizeEvent(QResizeEvent* event) override
    {
        QPushButton::resizeEvent(event);
        rewrap();
    }
    void showEvent(QShowEvent* event) override
    {
        QPushButton::showEvent(event);
        rewrap();
    }
    void changeEvent(QEvent* event) override
    {
        QPushButton::changeEvent(event);
        if (event->type() == QEvent::FontChange)
            rewrap();
    }

private:
    // Gives the text as it appears on screen, for measuring: "&&" stands for a real ampersand and
    // a single "&" only marks the shortcut letter. "Save && &Close" becomes "Save & Close". The
    // \x01 placeholder keeps the real ampersands from being removed with the markers.
    static QString shownText(QString text)
    {
        text.replace(QStringLiteral("&&"), QStringLiteral("\x01"));
        text.remove(QLatin1Char('&'));
        return text.replace(QStringLiteral("\x01"), QStringLiteral("&"));
    }

    void rewrap()
    {
        const QFontMetrics metrics(font());
        const int room = width() - 8;
        QString wrapped = m_caption;
        // A caption with its own line breaks is left as it is, and so is one that fits.
        if (room > 0 && !m_caption.contains(QLatin1Char('\n')) &&
            metrics.horizontalAdvance(shownText(m_caption)) > room) {
            QStringList lines;
            // Fills lines greedily. With a room of 70, if "Delete all" measures 60 and "Delete all
            // records" 110, the result is "Delete all" above "records". A single word wider than
            // the room keeps a line to itself, unbroken.
            for (const QString& word : m_caption.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
                if (!lines.isEmpty() &&
                    metrics.horizontalAdvance(shownText(lines.last() + QLatin1Char(' ') + word)) <= room)
                    lines.last() += QLatin1Char(' ') + word;
                else
                    lines << word;
            }
            wrapped = lines.join(QLatin1Char('\n'));
        }
        // Setting the text only when it differs spares needless layout and repaint work on each
        // resize.
        if (text() != wrapped)
            setText(wrapped);
    }

    QString m_caption;
};

} // namespace

CommandButton::CommandButton(Form* form, const QString& name, int index)
    : Control(form, QStringLiteral("CommandButton"), name, index, new CaptionButton)
{
    auto* b = static_cast<QPushButton*>(m_widget);
    // In a QDialog an auto-default button becomes the default as soon as it takes the focus;
    // switching this off leaves that role to setDefault().
    b->setAutoDefault(false);
    QObject::connect(b, &QPushButton::clicked, b, [this] { raiseClick(); });
}

QString CommandButton::caption() const
{
    // The cast relies on the constructor having made a CaptionButton, so the widget must not be
    // replaced by another type. The result is the caption as set, without the added line breaks.
    return static_cast<CaptionButton*>(m_widget)->caption();
}

void CommandButton::setCaption(const QString& caption)
{
    static_cast<CaptionButton*>(m_widget)->setCaption(caption);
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
    bool b = false;
    if (isName(name, "Caption"))
        return PropValue::applyText(this, &CommandButton::setCaption, value);
    if (isName(name, "Default") || isName(name, "Cancel")) {
        // A value that is no boolean is refused before either mark changes.
        if (!PropValue::toBool(value, &b))
            return false;
        isName(name, "Default") ? setDefault(b) : setCancel(b);
        return true;
    }
    return Control::setProp(name, value, sub);
}

} // namespace tk
