/*
 * Presents one text box over two Qt widgets, a QLineEdit for one line and a QPlainTextEdit for
 * several. No flag records the mode: lineEdit() and textEdit() cast m_widget, and the one that is
 * not null picks the branch in each method. Settings that must outlive a change of widget are kept
 * in members, and wire() and setAlignment put them onto the new one. Text changes reach
 * raiseChange through the widget's textChanged signal.
 */
#include "toolkit/textbox.h"

#include "toolkit/label.h"
#include "toolkit/propvalues.h"
#include "toolkit/twips.h"

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QStyle>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextOption>

namespace tk {

using PropValue::isName;

TextBox::TextBox(Form* form, const QString& name, int index)
    : Control(form, QStringLiteral("TextBox"), name, index, new QLineEdit)
{
    wire();
}

// Has to run for each new widget, since the signal connection belongs to the widget and goes with
// it. Alignment is not set here; setMultiLine does that afterwards.
void TextBox::wire()
{
    if (auto* e = lineEdit()) {
        e->setReadOnly(m_locked);
        // 0 stands for no limit of its own, so the line edit then keeps Qt's default length.
        if (m_maxLength > 0)
            e->setMaxLength(m_maxLength);
        QObject::connect(e, &QLineEdit::textChanged, e, [this] { raiseChange(); });
    } else if (auto* t = textEdit()) {
        t->setReadOnly(m_locked);
        // Tab moves on to the next control, as in a one-line box, and is not typed into the text.
        t->setTabChangesFocus(true);
        t->setVerticalScrollBarPolicy(m_vScroll ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAsNeeded);
        QObject::connect(t, &QPlainTextEdit::textChanged, t, [this] { raiseChange(); });
    }
}

QLineEdit* TextBox::lineEdit() const
{
    return qobject_cast<QLineEdit*>(m_widget);
}

QPlainTextEdit* TextBox::textEdit() const
{
    return qobject_cast<QPlainTextEdit*>(m_widget);
}

QString TextBox::text() const
{
    if (auto* e = lineEdit())
        return e->text();
    // The program's multi-line texts use CR LF line ends.
    QString t = textEdit()->toPlainText();
    t.replace(QLatin1Char('\n'), QLatin1String("\r\n"));
    return t;
}

void TextBox::setText(const QString& text)
{
    if (auto* e = lineEdit()) {
        QString t = text;
        // A one-line box cannot show line ends, so "a\r\nb" becomes "a b".
        t.replace(QLatin1String("\r\n"), QLatin1String(" "));
        e->setText(t);
        // Like a typed-over box, a text set in code shows from its start.
        e->setCursorPosition(0);
        return;
    }
    QString t = text;
    // The pair must be replaced before the single CR; the other way round, each CR LF would turn
    // into two line ends.
    t.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    t.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    // setPlainText resets the cursor and the undo history and reports a change even for the same
    // text, so an equal text is not set again.
    if (textEdit()->toPlainText() != t)
        textEdit()->setPlainText(t);
}

// Adds the fixed margins to the text's width in pixels and converts the sum. With a text of 100
// pixels and a frame of 1 it is 100 + 2 + 4 + 4 = 110 pixels, or 1650 twips at 15 per pixel.
double TextBox::fittingWidth() const
{
    const QWidget* w = m_widget;
    // The line edit's frame and its inner margins on both sides, and the cursor.
    const int frame = w->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, w);
    const int textWidth = w->fontMetrics().horizontalAdvance(text());
    return pixelsToTwips(textWidth + 2 * frame + 2 * 2 + 4);
}

void TextBox::setMultiLine(bool on)
{
    if (on == multiLine())
        return;
    // The text is read before the widget is replaced, because text() asks whichever widget is
    // current.
    const QString current = text();
    QWidget* w = nullptr;
    if (on)
        w = new QPlainTextEdit;
    else
        w = new QLineEdit;
    replaceWidget(w);
    wire();
    // wire() has already connected the new widget, so putting the old text back would be reported
    // as a change. The handler is taken away for that one call and then restored.
    const auto changed = onChange;
    onChange = nullptr;
    setText(current);
    onChange = changed;
    setAlignment(m_alignment);
}

bool TextBox::multiLine() const
{
    return textEdit() != nullptr;
}

void TextBox::setLocked(bool on)
{
    m_locked = on;
    if (auto* e = lineEdit())
        e->setReadOnly(on);
    else
        textEdit()->setReadOnly(on);
}

void TextBox::selectAll()
{
    if (auto* e = lineEdit())
        e->selectAll();
    else
        textEdit()->selectAll();
}

void TextBox::setAlignment(int alignment)
{
    m_alignment = alignment;
    // A value other than Right or Center falls back to left.
    const Qt::Alignment a = alignment == Alignment::Right    ? Qt::AlignRight
                            : alignment == Alignment::Center ? Qt::AlignHCenter
                                                             : Qt::AlignLeft;
    if (auto* e = lineEdit()) {
        e->setAlignment(a | Qt::AlignVCenter);
    } else {
        // The option is set on the document, so it holds for all its paragraphs and not just the
        // one with the cursor.
        QTextOption option = textEdit()->document()->defaultTextOption();
        option.setAlignment(a);
        textEdit()->document()->setDefaultTextOption(option);
    }
}

void TextBox::setVerticalScrollBar(bool on)
{
    // Remembered for a one-line box too; wire() applies it when the box becomes multi-line.
    m_vScroll = on;
    if (auto* t = textEdit())
        t->setVerticalScrollBarPolicy(on ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAsNeeded);
}

QVariant TextBox::prop(const QString& name, int sub) const
{
    if (isName(name, "Text"))
        return text();
    if (isName(name, "Alignment"))
        return m_alignment;
    if (isName(name, "Locked"))
        return m_locked;
    if (isName(name, "MultiLine"))
        return multiLine();
    if (isName(name, "MaxLength"))
        return m_maxLength;
    if (isName(name, "SelStart"))
        return lineEdit() ? lineEdit()->cursorPosition() : textEdit()->textCursor().selectionStart();
    if (isName(name, "SelLength"))
        return lineEdit() ? int(lineEdit()->selectedText().size())
                          : int(textEdit()->textCursor().selectedText().size());
    if (isName(name, "SelText"))
        return lineEdit() ? lineEdit()->selectedText() : textEdit()->textCursor().selectedText();
    return Control::prop(name, sub);
}

bool TextBox::setProp(const QString& name, const QVariant& value, int sub)
{
    QString t;
    int i = 0;
    bool b = false;
    if (isName(name, "Text"))
        return PropValue::applyText(this, &TextBox::setText, value);
    if (isName(name, "Alignment")) {
        if (!PropValue::toInt(value, &i) || i < 0 || i > 2)
            return false;
        setAlignment(i);
        return true;
    }
    if (isName(name, "Locked")) {
        if (!PropValue::toBool(value, &b))
            return false;
        setLocked(b);
        return true;
    }
    if (isName(name, "MaxLength")) {
        if (!PropValue::toInt(value, &i) || i < 0)
            return false;
        m_maxLength = i;
        // 0 lifts the limit by going back to 32767, QLineEdit's default. A lower limit also cuts a
        // text that is already longer.
        if (auto* e = lineEdit())
            e->setMaxLength(i > 0 ? i : 32767);
        return true;
    }
    // SelLength selects from the cursor onwards, so SelStart has to be set before it.
    if (isName(name, "SelStart") || isName(name, "SelLength")) {
        if (!PropValue::toInt(value, &i) || i < 0)
            return false;
        if (auto* e = lineEdit()) {
            if (isName(name, "SelStart"))
                e->setCursorPosition(i);
            else
                e->setSelection(e->cursorPosition(), i);
        } else {
            QTextCursor c = textEdit()->textCursor();
            // Positions are held to the end of the text, as QTextCursor does not accept one beyond
            // it. With 5 characters, SelStart 3 and SelLength 10 end at 5 and select two.
            if (isName(name, "SelStart"))
                c.setPosition(qMin(i, int(textEdit()->toPlainText().size())));
            else
                c.setPosition(qMin(c.position() + i, int(textEdit()->toPlainText().size())),
                              QTextCursor::KeepAnchor);
            // textCursor() returns a copy; without setting it back the widget's selection would
            // not move.
            textEdit()->setTextCursor(c);
        }
        return true;
    }
    if (isName(name, "SelText")) {
        if (!PropValue::toText(value, &t))
            return false;
        // Both inserts replace the selected text, or add at the cursor when nothing is selected.
        if (auto* e = lineEdit())
            e->insert(t);
        else
            textEdit()->insertPlainText(t);
        return true;
    }
    return Control::setProp(name, value, sub);
}

} // namespace tk
