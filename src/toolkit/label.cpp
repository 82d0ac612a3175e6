/*
 * Shows a caption in a QLabel that reports its clicks to the owning control and can cut its text
 * to one line. The constructor always makes the widget a ClickLabel, which the static casts of
 * m_widget in the other methods rely on. Properties read or set by name end in the same members
 * and setters as direct calls, and unknown names go on to Control.
 */
#include "toolkit/label.h"

#include "toolkit/propvalues.h"

#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QStyle>

namespace tk {

namespace {
/** A label that takes its mouse clicks, so they are the label's and not the window's. */
class ClickLabel : public QLabel
{
public:
    // Only stores the pointer: the owner is still under construction when this runs.
    explicit ClickLabel(Control* owner) : m_owner(owner) {}

    bool singleLine = false;

    QString shownText() const
    {
        if (!singleLine)
            return text();
        // Line breaks become spaces so that the text can be measured and cut as one line. The
        // width is read on each call, so the cut follows a resized label.
        QString line = text();
        line.replace(QLatin1Char('\n'), QLatin1Char(' '));
        return fontMetrics().elidedText(line, Qt::ElideRight, contentsRect().width());
    }

protected:
    void paintEvent(QPaintEvent* e) override
    {
        if (!singleLine) {
            QLabel::paintEvent(e);
            return;
        }
        // Drawn here because QLabel would paint its whole text; text() keeps the uncut caption.
        QPainter painter(this);
        style()->drawItemText(&painter, contentsRect(), int(alignment()), palette(), isEnabled(), shownText(),
                              foregroundRole());
    }

    // Accepting the press makes Qt send the matching release here too.
    void mousePressEvent(QMouseEvent* e) override { e->accept(); }
    void mouseReleaseEvent(QMouseEvent* e) override
    {
        e->accept();
        // A press dragged off the label and let go outside is no click.
        if (e->button() == Qt::LeftButton && rect().contains(e->position().toPoint()))
            m_owner->raiseClick();
    }
    void mouseDoubleClickEvent(QMouseEvent* e) override { e->accept(); }

private:
    Control* m_owner;
};
} // namespace

using PropValue::isName;

Label::Label(Form* form, const QString& name, int index)
    : Control(form, QStringLiteral("Label"), name, index, new ClickLabel(this))
{
    auto* l = static_cast<QLabel*>(m_widget);
    // Markup in a caption, such as <b>, is shown as typed.
    l->setTextFormat(Qt::PlainText);
    l->setWordWrap(true);
    l->setAlignment(Qt::AlignLeft | Qt::AlignTop);
}

QString Label::caption() const
{
    return static_cast<QLabel*>(m_widget)->text();
}

void Label::setCaption(const QString& caption)
{
    static_cast<QLabel*>(m_widget)->setText(caption);
}

void Label::setSingleLine(bool on)
{
    auto* l = static_cast<ClickLabel*>(m_widget);
    l->singleLine = on;
    l->setWordWrap(!on);
    l->update();
}

QString Label::shownText() const
{
    return static_cast<ClickLabel*>(m_widget)->shownText();
}

void Label::setAlignment(int alignment)
{
    m_alignment = alignment;
    // 1 is right and 2 is centred; any other number is drawn on the left, though alignment()
    // returns it as given.
    const Qt::Alignment h = alignment == Alignment::Right    ? Qt::AlignRight
                            : alignment == Alignment::Center ? Qt::AlignHCenter
                                                             : Qt::AlignLeft;
    static_cast<QLabel*>(m_widget)->setAlignment(h | Qt::AlignTop);
}

void Label::setFont(const QString& face, double pointSize, bool bold)
{
    setFontOf(face, pointSize, bold);
}

QVariant Label::prop(const QString& name, int sub) const
{
    if (isName(name, "Caption"))
        return caption();
    if (isName(name, "Alignment"))
        return m_alignment;
    return Control::prop(name, sub);
}

bool Label::setProp(const QString& name, const QVariant& value, int sub)
{
    int i = 0;
    if (isName(name, "Caption"))
        return PropValue::applyText(this, &Label::setCaption, value);
    if (isName(name, "Alignment")) {
        // A refused value leaves the present alignment as it was.
        if (!PropValue::toInt(value, &i) || i < 0 || i > 2)
            return false;
        setAlignment(i);
        return true;
    }
    return Control::setProp(name, value, sub);
}

} // namespace tk
