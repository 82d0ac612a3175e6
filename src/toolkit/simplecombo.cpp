/*
 * Stacks a line edit over an always visible list and ties the two together by text: the list's
 * current row is looked up from what the edit holds. Typing and setText go through
 * selectEntryOfText and raise Change, while a click or setListIndex fills the edit and raises
 * Click. Property names are offered to the shared list properties first, then handled here, then
 * passed to Control.
 */
#include "toolkit/simplecombo.h"

#include "toolkit/listprops.h"
#include "toolkit/propvalues.h"

#include <QLineEdit>
#include <QListWidget>
#include <QSignalBlocker>
#include <QVBoxLayout>

namespace tk {

using PropValue::isName;

SimpleCombo::SimpleCombo(Form* form, const QString& name, int index)
    : Control(form, QStringLiteral("ComboBox"), name, index, new QWidget)
{
    auto* layout = new QVBoxLayout(m_widget);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    m_edit = new QLineEdit(m_widget);
    m_list = new QListWidget(m_widget);
    layout->addWidget(m_edit);
    layout->addWidget(m_list, 1);
    watchWidget(m_edit);
    watchWidget(m_list);
    m_widget->setFocusProxy(m_edit);
    // textEdited comes only from the user's typing, not from QLineEdit::setText. So setText has to
    // raise Change itself, and a picked entry raises Click without a Change.
    QObject::connect(m_edit, &QLineEdit::textEdited, m_edit, [this] {
        selectEntryOfText();
        raiseChange();
    });
    QObject::connect(m_list, &QListWidget::itemClicked, m_list, [this](QListWidgetItem* item) {
        if (!item)
            return;
        m_edit->setText(item->text());
        raiseClick();
    });
}

QString SimpleCombo::text() const
{
    return m_edit->text();
}

void SimpleCombo::setText(const QString& text)
{
    const bool changed = m_edit->text() != text;
    m_edit->setText(text);
    selectEntryOfText();
    if (changed)
        raiseChange();
}

void SimpleCombo::selectEntryOfText()
{
    // The match is exact, case included, and the first of several equal entries wins. The list's
    // signals are held back while the current row follows the text.
    const QSignalBlocker block(m_list);
    const auto found = m_list->findItems(m_edit->text(), Qt::MatchExactly);
    m_list->setCurrentItem(found.isEmpty() ? nullptr : found.first());
    if (found.isEmpty())
        m_list->clearSelection();
}

void SimpleCombo::addItem(const QString& item)
{
    // An unsorted list takes the entry at its end; a sorted one asks sortedPosition, which reads
    // the existing entries through list().
    const int at =
        m_sorted ? sortedPosition(m_list->count(), item, [this](int i) { return list(i); }) : m_list->count();
    const QSignalBlocker block(m_list);
    m_list->insertItem(at, item);
    m_newIndex = at;
}

void SimpleCombo::clear()
{
    const QSignalBlocker block(m_list);
    m_list->clear();
    m_edit->clear();
    m_newIndex = -1;
}

int SimpleCombo::listCount() const
{
    return m_list->count();
}

QString SimpleCombo::list(int position) const
{
    const QListWidgetItem* item = m_list->item(position);
    return item ? item->text() : QString();
}

// The current row alone is not enough: arrow keys in the list can move it without changing the
// edit. The entry counts only while its text is still the edit's text.
int SimpleCombo::listIndex() const
{
    const QListWidgetItem* item = m_list->currentItem();
    return item && item->text() == m_edit->text() ? m_list->row(item) : -1;
}

void SimpleCombo::setListIndex(int position)
{
    if (position < -1 || position >= m_list->count())
        return;
    // -1 empties the text and raises no Click, unlike choosing an entry.
    if (position < 0) {
        m_edit->clear();
        selectEntryOfText();
        return;
    }
    m_edit->setText(m_list->item(position)->text());
    selectEntryOfText();
    raiseClick();
}

void SimpleCombo::setSorted(bool on)
{
    m_sorted = on;
    if (on)
        m_list->sortItems();
}

void SimpleCombo::setList(int position, const QString& text)
{
    m_list->item(position)->setText(text);
}

QVariant SimpleCombo::prop(const QString& name, int sub) const
{
    if (const std::optional<QVariant> v = listProp(*this, name, sub))
        return *v;
    if (isName(name, "Style"))
        return 1;
    return Control::prop(name, sub);
}

bool SimpleCombo::setProp(const QString& name, const QVariant& value, int sub)
{
    // A filled optional ends the search even when it holds false, which means a list property
    // refused the value.
    if (const std::optional<bool> done = setListProp(*this, name, value, sub))
        return *done;
    QString t;
    if (isName(name, "Text")) {
        if (!PropValue::toText(value, &t))
            return false;
        setText(t);
        return true;
    }
    return Control::setProp(name, value, sub);
}

} // namespace tk
