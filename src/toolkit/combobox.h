#pragma once

#include "toolkit/control.h"

#include <QStringList>

class QComboBox;
namespace tk {

/** Combo box styles. */
namespace ComboStyle {
constexpr int DropDownCombo = 0, SimpleCombo = 1, DropDownList = 2;
} // namespace ComboStyle

/**
 * "ComboBox": a text with a drop-down list. Click when an entry is picked or ListIndex is set in code;
 * Change when the text is typed.
 */
class ComboBox : public Control
{
public:
    ComboBox(Form* form, const QString& name, int index = -1, int style = ComboStyle::DropDownCombo);
    QString text() const;
    void setText(const QString& text);
    void addItem(const QString& item, int position = -1);
    void removeItem(int position);
    void clear();
    int listCount() const;
    QString list(int position) const;
    /** Replaces the text of the entry at position (an existing one). */
    void setList(int position, const QString& text);
    int listIndex() const; ///< -1 when no entry is selected (a typed text selects none)
    void setListIndex(int position);
    void setSorted(bool on); ///< entries then keep case-insensitive order as they are added
    bool sorted() const;
    int style() const { return m_style; }
    int newIndex() const { return m_newIndex; } ///< position of the entry added last
    /** Whether the mouse wheel over the closed list picks the next entry (and so clicks it); on by default.
     */
    void setWheelPicks(bool on);
    bool wheelPicks() const { return m_wheelPicks; }
    /** Repaints the list (the entries show at once; kept for the program's Refresh calls). */
    void refresh();
    QVariant prop(const QString& name, int sub = -1) const override;
    bool setProp(const QString& name, const QVariant& value, int sub = -1) override;

protected:
    quint32 defaultBackColor() const override { return 0x80000005u; }

private:
    QComboBox* box() const;
    void showTextStart();
    int m_style;
    bool m_sorted = false;
    bool m_wheelPicks = true;
    bool m_typed = false; ///< the text was typed or set and is no entry's
    int m_newIndex = -1;
};

} // namespace tk
