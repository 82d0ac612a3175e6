#pragma once

#include <QWidget>

namespace tk {

class Form;

/**
 * While a window holds the mouse capture, a mouse event sent to any other widget belongs to the
 * capturing window: passes it there (in that window's coordinates) and returns true.
 */
bool passToCapture(QWidget* receiver, QMouseEvent* event);

/** The top-level Qt window of a Form; it hands the window's events to the form's handlers. */
class FormWidget : public QWidget
{
    Q_OBJECT
public:
    explicit FormWidget(Form* form);
    Form* form() const { return m_form; }

protected:
    bool event(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    Form* m_form;
};

} // namespace tk
