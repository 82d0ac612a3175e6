#include "toolkit/formwidget.h"

#include "toolkit/form.h"
#include "toolkit/keys.h"
#include "toolkit/twips.h"

#include <QApplication>
#include <QCloseEvent>
#include <QEventLoop>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QTimer>

namespace tk {

FormWidget::FormWidget(Form* form) : QWidget(nullptr), m_form(form)
{
    setAttribute(Qt::WA_DeleteOnClose, false);
    setAttribute(Qt::WA_QuitOnClose, false);
    setAutoFillBackground(true);
    setMouseTracking(true);
}

bool FormWidget::event(QEvent* event)
{
    // A window activated by the system while another window is modal is not the user's choice.
    if (event->type() == QEvent::WindowActivate) {
        const QWidget* modal = QApplication::activeModalWidget();
        if (!modal || modal == this)
            m_form->activated();
    }
    return QWidget::event(event);
}

void FormWidget::closeEvent(QCloseEvent* event)
{
    if (m_form->m_inUnload || m_form->m_destroying) {
        event->accept();
        return;
    }
    event->ignore();
    // A window manager may offer a close button on any window; a window without a control box is
    // closed only by its own buttons.
    if (!m_form->m_controlBox && event->spontaneous()) {
        m_form->managerClosePressed();
        return;
    }
    // The close box unloads the form; a cancelled unload keeps the window.
    m_form->unload(UnloadMode::ControlMenu);
}

void FormWidget::moveEvent(QMoveEvent* event)
{
    QWidget::moveEvent(event);
    // A window manager's frame shows as a move of the window's client area.
    m_form->frameMayHaveChanged();
}

void FormWidget::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    m_form->frameMayHaveChanged();
    if (m_form->isLoaded())
        m_form->Form_Resize();
}

void FormWidget::paintEvent(QPaintEvent* event)
{
    // The back colour is painted here, not set in the palette, so that the controls keep their own
    // colours (a palette would pass it on to grid lines, list frames and the like).
    QPainter painter(this);
    painter.fillRect(event->rect(), colorFromBgr(m_form->backColor()));
    painter.end();
    QWidget::paintEvent(event);
    if (m_form->isLoaded())
        m_form->Form_Paint();
}

void FormWidget::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() != QEvent::WindowStateChange)
        return;
    // A window manager may offer to minimise any window; a question without a control box stays up.
    if (!m_form->m_controlBox && (windowState() & Qt::WindowMinimized)) {
        QTimer::singleShot(0, this, [this] {
            if (isVisible())
                showNormal();
        });
        return;
    }
    if (m_form->isLoaded())
        m_form->Form_Resize();
}

void FormWidget::focusInEvent(QFocusEvent* event)
{
    QWidget::focusInEvent(event);
    if (m_form->isLoaded())
        m_form->Form_GotFocus();
}

void FormWidget::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    // However the window was hidden, a modal showing of it is over (minimising is no hiding).
    if (!event->spontaneous() && m_form->m_modalLoop && !m_form->m_reshowing)
        m_form->m_modalLoop->quit();
}

static void mouseToForm(Form* form, QMouseEvent* e, QPointF position, int kind)
{
    const double x = pixelsToTwips(qRound(position.x()));
    const double y = pixelsToTwips(qRound(position.y()));
    const int shift = shiftFromModifiers(e->modifiers());
    if (kind == 0)
        form->Form_MouseDown(buttonFromQt(e->button()), shift, x, y);
    else if (kind == 1)
        form->Form_MouseMove(buttonFromQt(e->buttons()), shift, x, y);
    else
        form->Form_MouseUp(buttonFromQt(e->button()), shift, x, y);
}

bool passToCapture(QWidget* receiver, QMouseEvent* event)
{
    auto* grabber = qobject_cast<FormWidget*>(QWidget::mouseGrabber());
    if (!grabber || receiver == grabber)
        return false;
    int kind = 0;
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
        kind = 0;
        break;
    case QEvent::MouseMove:
        kind = 1;
        break;
    case QEvent::MouseButtonRelease:
        kind = 2;
        break;
    default:
        return false;
    }
    event->accept();
    mouseToForm(grabber->form(), event, grabber->mapFromGlobal(event->globalPosition()), kind);
    return true;
}

void FormWidget::mousePressEvent(QMouseEvent* event)
{
    if (!passToCapture(this, event))
        mouseToForm(m_form, event, event->position(), 0);
}

void FormWidget::mouseMoveEvent(QMouseEvent* event)
{
    if (!passToCapture(this, event))
        mouseToForm(m_form, event, event->position(), 1);
}

void FormWidget::mouseReleaseEvent(QMouseEvent* event)
{
    if (!passToCapture(this, event))
        mouseToForm(m_form, event, event->position(), 2);
}

} // namespace tk
