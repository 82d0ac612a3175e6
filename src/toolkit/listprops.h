#pragma once

#include "toolkit/propvalues.h"

#include <optional>

namespace tk {

// The properties that the list kinds (ComboBox, ListBox) read and set alike.

/** Text, ListIndex, ListCount, List(sub), Sorted or NewIndex of box; nullopt for any other name. */
template <class Box> std::optional<QVariant> listProp(const Box& box, const QString& name, int sub)
{
    using PropValue::isName;
    if (isName(name, "Text"))
        return box.text();
    if (isName(name, "ListIndex"))
        return box.listIndex();
    if (isName(name, "ListCount"))
        return box.listCount();
    if (isName(name, "List"))
        return (sub >= 0 && sub < box.listCount()) ? QVariant(box.list(sub)) : QVariant();
    if (isName(name, "Sorted"))
        return box.sorted();
    if (isName(name, "NewIndex"))
        return box.newIndex();
    return std::nullopt;
}

/** Where item goes in a list kept in case-insensitive order: after every entry not greater than it. */
template <class TextAt> int sortedPosition(int count, const QString& item, TextAt textAt)
{
    int at = 0;
    while (at < count && QString::compare(textAt(at), item, Qt::CaseInsensitive) <= 0)
        ++at;
    return at;
}

/** Sets ListIndex (-1 to the last entry), Sorted or List(sub) of box; nullopt for any other name. */
template <class Box>
std::optional<bool> setListProp(Box& box, const QString& name, const QVariant& value, int sub)
{
    using PropValue::isName;
    if (isName(name, "List")) {
        QString text;
        if (sub < 0 || sub >= box.listCount() || !PropValue::toText(value, &text))
            return false;
        box.setList(sub, text);
        return true;
    }
    if (isName(name, "ListIndex")) {
        int i = 0;
        if (!PropValue::toInt(value, &i) || i < -1 || i >= box.listCount())
            return false;
        box.setListIndex(i);
        return true;
    }
    if (isName(name, "Sorted")) {
        bool b = false;
        if (!PropValue::toBool(value, &b))
            return false;
        box.setSorted(b);
        return true;
    }
    return std::nullopt;
}

} // namespace tk
