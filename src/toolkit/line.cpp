/*
 * Draws a straight line on a see-through widget just large enough to hold it. The end points are
 * kept in twips in the coordinates of the parent widget; applyGeometry turns them into the
 * widget's pixel rectangle, and painting converts them again and shifts them into that rectangle.
 * A change of points or width therefore has to go through applyGeometry, while a new colour needs
 * only a repaint.
 */
#include "toolkit/line.h"

#include "toolkit/propvalues.h"
#include "toolkit/twips.h"

#include <QPainter>
#include <QWidget>

namespace tk {

namespace {
/** Paints the line of its Line across itself; the mouse passes through to what lies below. */
class LineWidget : public QWidget
{
public:
    explicit LineWidget(Line* owner) : m_owner(owner)
    {
        setAttribute(Qt::WA_TransparentForMouseEvents);
        // No background is filled in, so what lies below shows around the line.
        setAttribute(Qt::WA_NoSystemBackground);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        QPen pen(colorFromBgr(m_owner->borderColor()));
        pen.setWidth(m_owner->borderWidth());
        p.setPen(pen);
        // The points count from the parent's corner, but the painter counts from this widget's
        // own. A line from pixel (10, 20) to (50, 60) with width 1 has its widget at (9, 19) and
        // is drawn from (1, 1) to (41, 41).
        const QPoint origin = geometry().topLeft();
        const QPoint a(twipsToPixels(m_owner->x1()), twipsToPixels(m_owner->y1()));
        const QPoint b(twipsToPixels(m_owner->x2()), twipsToPixels(m_owner->y2()));
        p.drawLine(a - origin, b - origin);
    }

private:
    Line* m_owner;
};
} // namespace

using PropValue::isName;

Line::Line(Form* form, const QString& name, int index)
    : Control(form, QStringLiteral("Line"), name, index, new LineWidget(this), HasVisible)
{
    // Control's constructor cannot reach this class's override, so the first rectangle is set
    // here.
    applyGeometry();
}

double Line::x1() const
{
    return m_x1;
}
double Line::y1() const
{
    return m_y1;
}
double Line::x2() const
{
    return m_x2;
}
double Line::y2() const
{
    return m_y2;
}

// Takes all four numbers at once, so the widget moves once and not through half-changed lines.
void Line::setPoints(double x1, double y1, double x2, double y2)
{
    m_x1 = x1;
    m_y1 = y1;
    m_x2 = x2;
    m_y2 = y2;
    applyGeometry();
}

void Line::applyGeometry()
{
    if (!m_widget)
        return;
    const int ax = twipsToPixels(m_x1), ay = twipsToPixels(m_y1);
    const int bx = twipsToPixels(m_x2), by = twipsToPixels(m_y2);
    // The pen's width is added on each side so that a thick line is not clipped, and 1 more
    // because both end pixels count. From x 10 to 50 with width 1 the widget starts at 9 and is 40
    // + 2 + 1 = 43 wide. The ends may come in either order.
    const int pad = m_borderWidth;
    m_widget->setGeometry(qMin(ax, bx) - pad, qMin(ay, by) - pad, qAbs(bx - ax) + 2 * pad + 1,
                          qAbs(by - ay) + 2 * pad + 1);
    // Flipping a diagonal leaves the rectangle the same, and setGeometry alone would then repaint
    // nothing.
    m_widget->update();
}

quint32 Line::borderColor() const
{
    return m_borderColor;
}

void Line::setBorderColor(quint32 bgr)
{
    m_borderColor = bgr;
    m_widget->update();
}

QVariant Line::prop(const QString& name, int sub) const
{
    if (isName(name, "X1"))
        return m_x1;
    if (isName(name, "Y1"))
        return m_y1;
    if (isName(name, "X2"))
        return m_x2;
    if (isName(name, "Y2"))
        return m_y2;
    if (isName(name, "BorderColor"))
        return m_borderColor;
    if (isName(name, "BorderWidth"))
        return m_borderWidth;
    return Control::prop(name, sub);
}

bool Line::setProp(const QString& name, const QVariant& value, int sub)
{
    double d = 0;
    if (isName(name, "X1") || isName(name, "Y1") || isName(name, "X2") || isName(name, "Y2")) {
        if (!PropValue::toNumber(value, &d))
            return false;
        if (isName(name, "X1"))
            m_x1 = d;
        else if (isName(name, "Y1"))
            m_y1 = d;
        else if (isName(name, "X2"))
            m_x2 = d;
        else
            m_y2 = d;
        applyGeometry();
        return true;
    }
    if (isName(name, "BorderColor")) {
        quint32 c = 0;
        if (!PropValue::toColor(value, &c))
            return false;
        setBorderColor(c);
        return true;
    }
    if (isName(name, "BorderWidth")) {
        int w = 0;
        // The width is in pixels, from 1 to 100; 0 is refused, as Qt would still draw it one pixel
        // wide.
        if (!PropValue::toInt(value, &w) || w < 1 || w > 100)
            return false;
        m_borderWidth = w;
        applyGeometry();
        return true;
    }
    return Control::setProp(name, value, sub);
}

} // namespace tk
