/*
 * Wraps a QComboBox as a control with a list, a selection and, unless it is list-only, an editable
 * text. Qt's current index alone cannot tell whether the text was typed or chosen, so m_typed
 * records it and listIndex() answers -1 while it is set. Changes made from code run with the
 * widget's signals blocked, and Change or Click is then raised by hand where wanted. The wheel is
 * handled by an event filter that reads a flag of the control.
 */
#include "toolkit/combobox.h"

#include "toolkit/listprops.h"
#include "toolkit/propvalues.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QEvent>
#include <QLineEdit>
#include <QSignalBlocker>

namespace tk {

using PropValue::isName;

namespace {

/** Keeps the wheel from picking entries of a closed list whose combo box does not want it to. */
class WheelGuard : public QObject
{
public:
    // The box is the parent and deletes the guard with itself. The flag is read through the
    // pointer at each event, so setWheelPicks works at once, and the flag must live as long as the
    // box.
    WheelGuard(QComboBox* box, const bool* picks) : QObject(box), m_box(box), m_picks(picks) {}

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // False lets the event through: an open list still scrolls, and the wheel is held back
        // only while the list is closed.
        if (watched != m_box || event->type() != QEvent::Wheel || *m_picks || m_box->view()->isVisible())
            return false;
        // Taken here, so the closed list stays as it is.
        return true;
    }

private:
    QComboBox* m_box;
    const bool* m_picks;
};

} // namespace

ComboBox::ComboBox(Form* form, const QString& name, int index, int style)
    : Control(form, QStringLiteral("ComboBox"), name, index, new QComboBox), m_style(style)
{
    QComboBox* b = box();
    b->setEditable(style != ComboStyle::DropDownList);
    // Otherwise pressing Return on typed text would add it to the list.
    b->setInsertPolicy(QComboBox::NoInsert);
    b->setMaxVisibleItems(16);
    // A list-only box has no line edit, so this part is for editable styles.
    if (QLineEdit* e = b->lineEdit()) {
        // Typing shows what is typed; nothing is completed from the entries.
        b->setCompleter(nullptr);
        // The signal textEdited comes from the user's typing only; setText raises Change itself.
        QObject::connect(e, &QLineEdit::textEdited, b, [this] {
            m_typed = true;
            raiseChange();
        });
    }
    b->installEventFilter(new WheelGuard(b, &m_wheelPicks));
    // The signal activated comes from the user's choice, even of the entry already selected, and
    // not from setCurrentIndex.
    QObject::connect(b, &QComboBox::activated, b, [this] {
        m_typed = false;
        showTextStart();
        raiseClick();
    });
}

QComboBox* ComboBox::box() const
{
    return static_cast<QComboBox*>(m_widget);
}

QString ComboBox::text() const
{
    return box()->currentText();
}

void ComboBox::setText(const QString& text)
{
    QComboBox* b = box();
    const int found = b->findText(text, Qt::MatchExactly);
    // In a list-only box a text that is no entry is ignored, and one that is gets selected without
    // raising an event.
    if (!b->isEditable()) {
        if (found >= 0) {
            const QSignalBlocker block(b);
            b->setCurrentIndex(found);
        }
        return;
    }
    // Compared before the widget is touched, so setting the same text again raises no Change.
    const bool changed = b->currentText() != text;
    {
        const QSignalBlocker block(b);
        // A text that is an entry selects it, silently; any other text selects none.
        b->setCurrentIndex(found);
        b->setEditText(text);
    }
    m_typed = found < 0;
    showTextStart();
    if (changed)
        raiseChange();
}

void ComboBox::showTextStart()
{
    // A long entry shows its start (a job's number and name), not its end.
    if (QLineEdit* e = box()->lineEdit())
        e->setCursorPosition(0);
}

void ComboBox::addItem(const QString& item, int position)
{
    QComboBox* b = box();
    // A sorted list ignores the position. Otherwise, with 3 entries, position 1 inserts there, 3
    // or -1 appends, and 4 adds nothing and leaves m_newIndex alone.
    int at = b->count();
    if (m_sorted) {
        at = sortedPosition(b->count(), item, [b](int i) { return b->itemText(i); });
    } else if (position >= 0 && position <= b->count()) {
        at = position;
    } else if (position > b->count()) {
        return;
    }
    // Qt selects the first entry put into an empty list-only box, so text and index are saved and
    // put back. With entry 2 selected, inserting at 1 makes it 3; inserting at 3 leaves it 2.
    const QString text = b->currentText();
    const int current = b->currentIndex();
    {
        const QSignalBlocker block(b);
        b->insertItem(at, item);
        // Adding entries never changes the text or the selection.
        const int keep = current < 0 ? -1 : (at <= current ? current + 1 : current);
        if (b->currentIndex() != keep)
            b->setCurrentIndex(keep);
        if (b->isEditable() && b->currentText() != text)
            b->setEditText(text);
    }
    m_newIndex = at;
}

void ComboBox::removeItem(int position)
{
    QComboBox* b = box();
    if (position < 0 || position >= b->count())
        return;
    const QString text = b->currentText();
    const QSignalBlocker block(b);
    // Asked before the removal, after which Qt may have moved the selection to a neighbour. An
    // editable box keeps the removed entry's text, which then counts as typed.
    const bool wasCurrent = b->currentIndex() == position;
    b->removeItem(position);
    if (wasCurrent) {
        b->setCurrentIndex(-1);
        if (b->isEditable())
            b->setEditText(text);
        m_typed = b->isEditable() && !text.isEmpty();
    }
}

void ComboBox::clear()
{
    const QSignalBlocker block(box());
    box()->clear();
    if (box()->isEditable())
        box()->setEditText(QString());
    m_typed = false;
    m_newIndex = -1;
}

int ComboBox::listCount() const
{
    return box()->count();
}

QString ComboBox::list(int position) const
{
    if (position < 0 || position >= box()->count())
        return QString();
    return box()->itemText(position);
}

int ComboBox::listIndex() const
{
    if (m_typed)
        return -1;
    return box()->currentIndex();
}

void ComboBox::setListIndex(int position)
{
    QComboBox* b = box();
    // -1 is allowed and clears the selection, and an editable box's text with it, without a Click.
    // Other positions outside the list are ignored.
    if (position < -1 || position >= b->count())
        return;
    {
        const QSignalBlocker block(b);
        b->setCurrentIndex(position);
        if (position < 0 && b->isEditable())
            b->setEditText(QString());
    }
    m_typed = false;
    showTextStart();
    // Raised even when the position was selected already.
    if (position >= 0)
        raiseClick();
}

void ComboBox::setSorted(bool on)
{
    m_sorted = on;
    // Switching sorting off leaves the entries in their present order.
    if (!on || box()->count() < 2)
        return;
    QStringList items;
    for (int i = 0; i < box()->count(); ++i)
        items << box()->itemText(i);
    // The selection is remembered by its text because sorting changes positions; among equal
    // entries the first is selected afterwards. Typed text counts as no selection.
    const QString current = listIndex() >= 0 ? box()->currentText() : QString();
    const QString text = box()->currentText();
    // "Anna" and "anna" compare equal, and the stable sort keeps them in the order they had.
    std::stable_sort(items.begin(), items.end(), [](const QString& a, const QString& b) {
        return QString::compare(a, b, Qt::CaseInsensitive) < 0;
    });
    const QSignalBlocker block(box());
    box()->clear();
    box()->addItems(items);
    box()->setCurrentIndex(current.isEmpty() ? -1 : box()->findText(current));
    // Comes last, since refilling the list and setting the index overwrite the edit text.
    if (box()->isEditable())
        box()->setEditText(text);
}

bool ComboBox::sorted() const
{
    return m_sorted;
}

void ComboBox::setWheelPicks(bool on)
{
    m_wheelPicks = on;
}

void ComboBox::refresh()
{
    box()->update();
}

void ComboBox::setList(int position, const QString& text)
{
    const QSignalBlocker block(box());
    box()->setItemText(position, text);
}

QVariant ComboBox::prop(const QString& name, int sub) const
{
    if (const std::optional<QVariant> v = listProp(*this, name, sub))
        return *v;
    if (isName(name, "Style"))
        return m_style;
    return Control::prop(name, sub);
}

bool ComboBox::setProp(const QString& name, const QVariant& value, int sub)
{
    if (const std::optional<bool> done = setListProp(*this, name, value, sub))
        return *done;
    QString t;
    if (isName(name, "Text")) {
        if (!PropValue::toText(value, &t))
            return false;
        // Refused here so that the caller learns of it; setText would do nothing and report
        // nothing.
        if (!box()->isEditable() && box()->findText(t) < 0)
            return false;
        setText(t);
        return true;
    }
    return Control::setProp(name, value, sub);
}

} // namespace tk
