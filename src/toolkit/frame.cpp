/*
 * Shows a captioned group box as a control of a form. The caption lives only in the box's title,
 * and the property calls reach it by name while passing other names on to Control.
 */
#include "toolkit/frame.h"

#include "toolkit/propvalues.h"

#include <QGroupBox>
#include <QMouseEvent>

namespace tk {

namespace {
/** A frame takes its mouse clicks, so they are the frame's and not the window's. */
class FrameBox : public QGroupBox
{
protected:
    void mousePressEvent(QMouseEvent* e) override { e->accept(); }
    void mouseReleaseEvent(QMouseEvent* e) override { e->accept(); }
};
} // namespace

using PropValue::isName;

Frame::Frame(Form* form, const QString& name, int index)
    : Control(form, QStringLiteral("Frame"), name, index, new FrameBox)
{
}

QString Frame::caption() const
{
    // The unchecked cast holds because the constructor hands Control a FrameBox, which is a
    // QGroupBox.
    return static_cast<QGroupBox*>(m_widget)->title();
}

void Frame::setCaption(const QString& caption)
{
    static_cast<QGroupBox*>(m_widget)->setTitle(caption);
}

QVariant Frame::prop(const QString& name, int sub) const
{
    if (isName(name, "Caption"))
        return caption();
    return Control::prop(name, sub);
}

bool Frame::setProp(const QString& name, const QVariant& value, int sub)
{
    // Caption is taken here first, so Control::setProp never sees it.
    if (isName(name, "Caption"))
        return PropValue::applyText(this, &Frame::setCaption, value);
    return Control::setProp(name, value, sub);
}

} // namespace tk
