#pragma once

#include "toolkit/control.h"

#include <QStringList>

class QAbstractItemModel;

namespace tk {

/** "ListBox": a list of texts over a model, fast for large lists. Click when the selection changes. */
class ListBox : public Control
{
public:
    ListBox(Form* form, const QString& name, int index = -1);
    /**
     * Shows the rows of model (its display texts) instead of the list's own entries, which come back with
     * nullptr; the list does not own it. While it is shown, the entries are the model's to change: adding,
     * replacing and removing entries does nothing.
     */
    void setModel(QAbstractItemModel* model);
    void addItem(const QString& item, int position = -1);
    /** Replaces all entries at once (one model reset). */
    void setItems(const QStringList& items);
    void clear();
    int listCount() const;
    QString list(int position) const;
    /** Replaces the text of the entry at position (an existing one). */
    void setList(int position, const QString& text);
    int listIndex() const;
    void setListIndex(int position);
    QString text() const; ///< the selected entry
    /**
     * With it on, the arrow keys only move the pointed-at entry and Enter or Space chooses it (one
     * Click), so that a keyboard user passes entries without choosing each of them.
     */
    void setPicksOnEnter(bool on);
    bool picksOnEnter() const;
    void setSorted(bool on);
    bool sorted() const { return m_sorted; }
    void removeItem(int position);
    int newIndex() const { return m_newIndex; }
    void refresh();
    QVariant prop(const QString& name, int sub = -1) const override;
    bool setProp(const QString& name, const QVariant& value, int sub = -1) override;

protected:
    quint32 defaultBackColor() const override { return 0x80000005u; }

private:
    void followSelection();
    /** Whether the list shows its own entries, which it may change. */
    bool ownsEntries() const;

    class ListModel* m_model;
    QAbstractItemModel* m_shown;
    bool m_sorted = false;
    int m_newIndex = -1;
    int m_clickedBySelection = -1; ///< the row whose selection already raised this press's Click
};

} // namespace tk
