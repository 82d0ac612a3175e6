#pragma once

#include "toolkit/control.h"

namespace tk {

/** "Line": a line from (X1, Y1) to (X2, Y2) in twips with a BorderColor in &H00BBGGRR& form. */
class Line : public Control
{
public:
    Line(Form* form, const QString& name, int index = -1);
    double x1() const;
    double y1() const;
    double x2() const;
    double y2() const;
    void setPoints(double x1, double y1, double x2, double y2);
    quint32 borderColor() const;
    void setBorderColor(quint32 bgr);
    QVariant prop(const QString& name, int sub = -1) const override;
    bool setProp(const QString& name, const QVariant& value, int sub = -1) override;
    int borderWidth() const { return m_borderWidth; }

protected:
    void applyGeometry() override;

private:
    double m_x1 = 0, m_y1 = 0, m_x2 = 0, m_y2 = 0;
    quint32 m_borderColor = 0x80000008u;
    int m_borderWidth = 1;
};

} // namespace tk
