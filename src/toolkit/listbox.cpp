/*
 * Shows a list of texts in a QListView and turns changes of its selection into clicks of the
 * control. The rows come from the list box's own ListModel or from a model handed to setModel;
 * methods that change entries act only on the own model, while those that read go through m_shown.
 * A selection change raises the click, and m_clickedBySelection keeps the mouse click that caused
 * it from counting again. Each change of model brings a new selection model, so followSelection
 * must run after it.
 */
#include "toolkit/listbox.h"

#include "toolkit/listprops.h"
#include "toolkit/propvalues.h"

#include <QAbstractListModel>
#include <QKeyEvent>
#include <QListView>
#include <QSignalBlocker>

#include <algorithm>

namespace tk {

/** The entries of a list box as a model. */
class ListModel : public QAbstractListModel
{
public:
    // May be read directly, but is to be changed only through the methods below, which tell the
    // view.
    QStringList items;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override
    {
        // A list is flat: no entry has rows below it.
        return parent.isValid() ? 0 : int(items.size());
    }

    QVariant data(const QModelIndex& index, int role) const override
    {
        if (!index.isValid() || index.row() >= items.size())
            return QVariant();
        if (role == Qt::DisplayRole || role == Qt::EditRole)
            return items.at(index.row());
        return QVariant();
    }

    void insert(int at, const QString& item)
    {
        // The view must hear of the row before and after the change. The position has to be valid
        // already; ListBox checks it.
        beginInsertRows(QModelIndex(), at, at);
        items.insert(at, item);
        endInsertRows();
    }

    void remove(int at)
    {
        beginRemoveRows(QModelIndex(), at, at);
        items.removeAt(at);
        endRemoveRows();
    }

    void reset(const QStringList& list)
    {
        // A reset also drops the view's selection, so listIndex() is -1 afterwards.
        beginResetModel();
        items = list;
        endResetModel();
    }

    void setText(int at, const QString& text)
    {
        items[at] = text;
        emit dataChanged(index(at), index(at));
    }
};

namespace {

// A list view whose entries the keys only point at: Enter or Space chooses the one pointed at.
class PickListView : public QListView
{
public:
    bool picksOnEnter = false;
    // Called with the row that Enter or Space chose.
    std::function<void(int)> picked;

protected:
    QItemSelectionModel::SelectionFlags selectionCommand(const QModelIndex& index,
                                                         const QEvent* event) const override
    {
        // The arrow keys then move the current entry but leave the selection alone; mouse presses
        // still select.
        if (picksOnEnter && event && event->type() == QEvent::KeyPress)
            return QItemSelectionModel::NoUpdate;
        return QListView::selectionCommand(index, event);
    }

    void keyPressEvent(QKeyEvent* event) override
    {
        const int key = event->key();
        const bool choose = key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Space;
        // KeyRouter leaves Enter to item views, so it arrives here and not at the default button.
        // With Shift, Ctrl or Alt the key keeps its usual meaning.
        if (picksOnEnter && choose && !(event->modifiers() & ~Qt::KeypadModifier) &&
            currentIndex().isValid()) {
            event->accept();
            if (picked)
                picked(currentIndex().row());
            return;
        }
        QListView::keyPressEvent(event);
    }
};

// Sorting and sorted insertion must share this order, or the binary search in addItem would land
// in the wrong place.
bool lessNoCase(const QString& a, const QString& b)
{
    return QString::compare(a, b, Qt::CaseInsensitive) < 0;
}
} // namespace

using PropValue::isName;

ListBox::ListBox(Form* form, const QString& name, int index)
    : Control(form, QStringLiteral("ListBox"), name, index, new PickListView), m_model(new ListModel),
      m_shown(m_model)
{
    auto* view = static_cast<PickListView*>(m_widget);
    view->picked = [this](int row) {
        // Choosing the selected entry again changes no selection and so gives no signal; the click
        // is raised directly.
        if (row == listIndex()) {
            raiseClick();
            return;
        }
        // The click for a newly chosen row comes from the selection change.
        setListIndex(row);
        // Chosen by a key, not by a press: a later click on this entry is a click of its own.
        m_clickedBySelection = -1;
    };
    // setModel does not take ownership, so the view is made the parent and the model is deleted
    // with it.
    m_model->setParent(view);
    view->setModel(m_model);
    view->setUniformItemSizes(true);
    view->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    view->setSelectionMode(QAbstractItemView::SingleSelection);
    // Has to follow setModel, which creates the selection model it connects to.
    followSelection();
    // A click on the entry that is selected already is a click too.
    QObject::connect(view, &QListView::clicked, view, [this](const QModelIndex& index) {
        // Pressing on unselected row 3 selects it, raises the click and stores 3; the clicked
        // signal at the release finds 3 and stays silent. A second click on row 3 changes no
        // selection, finds -1 and raises its own.
        const bool raised = m_clickedBySelection == index.row();
        m_clickedBySelection = -1;
        if (!raised && index.row() == listIndex())
            raiseClick();
    });
    QObject::connect(view, &QListView::doubleClicked, view, [this] { raiseDblClick(); });
}

void ListBox::followSelection()
{
    auto* view = static_cast<QListView*>(m_widget);
    // The selection, not the current index, is the list's choice: a list view makes its first entry
    // current when it gets the focus, which must neither select it nor count as a click.
    QObject::connect(view->selectionModel(), &QItemSelectionModel::selectionChanged, view,
                     [this, view](const QItemSelection& selected, const QItemSelection&) {
                         // Clearing the selection is not a click.
                         if (selected.isEmpty() || !view->selectionModel()->hasSelection())
                             return;
                         // Stored before the click is raised, so that a selection made in response
                         // is not overwritten afterwards.
                         m_clickedBySelection = selected.indexes().first().row();
                         raiseClick();
                     });
}

void ListBox::setModel(QAbstractItemModel* model)
{
    // Null brings back the own model, whose entries were kept meanwhile.
    QAbstractItemModel* shown = model ? model : m_model;
    if (shown == m_shown)
        return;
    auto* view = static_cast<QListView*>(m_widget);
    // Fetched before the switch, because the view replaces its selection model without deleting
    // the old one.
    QItemSelectionModel* old = view->selectionModel();
    m_shown = shown;
    view->setModel(shown);
    // The view made a selection model of its own for the new rows.
    if (old && old != view->selectionModel())
        old->deleteLater();
    followSelection();
    m_newIndex = -1;
}

bool ListBox::ownsEntries() const
{
    return m_shown == m_model;
}

void ListBox::addItem(const QString& item, int position)
{
    if (!ownsEntries())
        return;
    // A negative position appends, and one past the end adds nothing. A sorted list ignores the
    // position and inserts after equal texts: "b" added to "a", "B", "c" becomes row 2.
    int at = int(m_model->items.size());
    if (m_sorted)
        at = int(std::upper_bound(m_model->items.begin(), m_model->items.end(), item, lessNoCase) -
                 m_model->items.begin());
    else if (position >= 0 && position <= at)
        at = position;
    else if (position > at)
        return;
    m_model->insert(at, item);
    m_newIndex = at;
}

void ListBox::setItems(const QStringList& items)
{
    if (!ownsEntries())
        return;
    QStringList list = items;
    // A stable sort keeps texts that differ only in case in the order they were given.
    if (m_sorted)
        std::stable_sort(list.begin(), list.end(), lessNoCase);
    m_model->reset(list);
    // The last row counts as the newest, also when sorting has moved the entries.
    m_newIndex = list.isEmpty() ? -1 : int(list.size()) - 1;
}

void ListBox::removeItem(int position)
{
    if (ownsEntries() && position >= 0 && position < m_model->items.size())
        m_model->remove(position);
}

void ListBox::clear()
{
    if (!ownsEntries())
        return;
    m_model->reset(QStringList());
    m_newIndex = -1;
}

int ListBox::listCount() const
{
    return m_shown->rowCount();
}

QString ListBox::list(int position) const
{
    // With nothing selected text() asks for row -1 and gets an empty string.
    if (position < 0 || position >= listCount())
        return QString();
    return m_shown->data(m_shown->index(position, 0)).toString();
}

int ListBox::listIndex() const
{
    // Read from the selection and not the current entry, which focus or the arrow keys can move on
    // their own.
    const QModelIndexList selected = static_cast<QListView*>(m_widget)->selectionModel()->selectedIndexes();
    return selected.isEmpty() ? -1 : selected.first().row();
}

void ListBox::setListIndex(int position)
{
    auto* view = static_cast<QListView*>(m_widget);
    // A position outside the list deselects, and raises no click. The current entry is cleared as
    // well, so that the keys do not go on from the old row.
    if (position < 0 || position >= listCount()) {
        view->selectionModel()->clearCurrentIndex();
        view->clearSelection();
        return;
    }
    // Selecting a different row from code raises a click just as the mouse does, because both end
    // in selectionChanged.
    view->selectionModel()->setCurrentIndex(m_shown->index(position, 0), QItemSelectionModel::ClearAndSelect);
    // The index is made anew, since the selection change has already been signalled and the rows
    // may have changed in response.
    view->scrollTo(m_shown->index(position, 0));
}

void ListBox::setPicksOnEnter(bool on)
{
    static_cast<PickListView*>(m_widget)->picksOnEnter = on;
}

bool ListBox::picksOnEnter() const
{
    return static_cast<PickListView*>(m_widget)->picksOnEnter;
}

QString ListBox::text() const
{
    return list(listIndex());
}

void ListBox::setSorted(bool on)
{
    m_sorted = on;
    // Turning sorting off leaves the entries in their present order. Turning it on resets the
    // model, which drops the selection.
    if (on && ownsEntries() && m_model->items.size() > 1) {
        QStringList list = m_model->items;
        std::stable_sort(list.begin(), list.end(), lessNoCase);
        m_model->reset(list);
    }
}

void ListBox::refresh()
{
    m_widget->update();
}

void ListBox::setList(int position, const QString& text)
{
    // Replaces the text in place; a sorted list is not put in order again.
    if (ownsEntries() && position >= 0 && position < listCount())
        m_model->setText(position, text);
}

QVariant ListBox::prop(const QString& name, int sub) const
{
    // An empty result means the name is not a list property and goes to Control.
    if (const std::optional<QVariant> v = listProp(*this, name, sub))
        return *v;
    return Control::prop(name, sub);
}

bool ListBox::setProp(const QString& name, const QVariant& value, int sub)
{
    // A result of false is an answer too: the value was refused, and nothing else is tried.
    if (const std::optional<bool> done = setListProp(*this, name, value, sub))
        return *done;
    QString t;
    if (isName(name, "Text")) {
        if (!PropValue::toText(value, &t))
            return false;
        // Setting the text selects the first entry that matches exactly, case included, although
        // sorting ignores case. Without a match the selection stays and the value is refused.
        int at = -1;
        for (int row = 0; row < listCount() && at < 0; ++row) {
            if (list(row) == t)
                at = row;
        }
        if (at < 0)
            return false;
        setListIndex(at);
        return true;
    }
    return Control::setProp(name, value, sub);
}

} // namespace tk
