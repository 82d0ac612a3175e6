#pragma once

#include "toolkit/control.h"

#include <QStringList>

class QLineEdit;
class QListWidget;

namespace tk {

/**
 * "ComboBox" in its simple style: a text box with the list always shown under it. Picking an entry
 * puts it into the text and raises Click; typing raises Change.
 */
class SimpleCombo : public Control
{
public:
    SimpleCombo(Form* form, const QString& name, int index = -1);
    QString text() const;
    void setText(const QString& text);
    void addItem(const QString& item);
    void clear();
    int listCount() const;
    QString list(int position) const;
    /** Replaces the text of the entry at position (an existing one). */
    void setList(int position, const QString& text);
    int listIndex() const; ///< the entry the text is, -1 when it is none
    void setListIndex(int position);
    void setSorted(bool on); ///< entries added later keep case-insensitive order
    bool sorted() const { return m_sorted; }
    int newIndex() const { return m_newIndex; }
    QLineEdit* lineEdit() const { return m_edit; }
    QListWidget* listWidget() const { return m_list; }
    QVariant prop(const QString& name, int sub = -1) const override;
    bool setProp(const QString& name, const QVariant& value, int sub = -1) override;

protected:
    quint32 defaultBackColor() const override { return 0x80000005u; }

private:
    void selectEntryOfText();
    QLineEdit* m_edit;
    QListWidget* m_list;
    bool m_sorted = false;
    int m_newIndex = -1;
};

} // namespace tk
