#pragma once

#include "toolkit/control.h"

class QLineEdit;
class QPlainTextEdit;

namespace tk {

/** "TextBox": a one-line or multi-line text. Change is raised for every change, typed or set in code. */
class TextBox : public Control
{
public:
    TextBox(Form* form, const QString& name, int index = -1);
    QString text() const;
    void setText(const QString& text);
    /** The width in twips a one-line box needs to show its whole text. */
    double fittingWidth() const;
    /** A multi-line box wraps its text and takes Enter as a new line. */
    void setMultiLine(bool on);
    bool multiLine() const;
    void setLocked(bool on);
    bool locked() const { return m_locked; }
    void selectAll();
    void setAlignment(int alignment); ///< Alignment::Left, Right, Center
    int alignment() const { return m_alignment; }
    /** Shows a vertical scroll bar on a multi-line box. */
    void setVerticalScrollBar(bool on);
    QLineEdit* lineEdit() const;      ///< nullptr when multi-line
    QPlainTextEdit* textEdit() const; ///< nullptr when one-line
    QVariant prop(const QString& name, int sub = -1) const override;
    bool setProp(const QString& name, const QVariant& value, int sub = -1) override;

protected:
    quint32 defaultBackColor() const override { return 0x80000005u; }

private:
    void wire();
    bool m_locked = false;
    int m_alignment = 0;
    int m_maxLength = 0;
    bool m_vScroll = false;
};

} // namespace tk
