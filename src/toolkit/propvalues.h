#pragma once

#include <QString>
#include <QVariant>

namespace tk {

/**
 * Reading property values as the program's property code hands them over: numbers may come as text
 * ("1215"), flags as True/False, -1/0 or their text; a null or invalid value is refused.
 */
namespace PropValue {
bool isName(const QString& name, const char* expected); ///< property names compare without case
bool toNumber(const QVariant& value, double* out);
bool toInt(const QVariant& value, int* out);
bool toBool(const QVariant& value, bool* out);
bool toText(const QVariant& value, QString* out);
bool toColor(const QVariant& value, quint32* out);

/** Hands value to setter of control when it is a text; false, and nothing set, when it is not. */
template <class C> bool applyText(C* control, void (C::*setter)(const QString&), const QVariant& value)
{
    QString t;
    if (!toText(value, &t))
        return false;
    (control->*setter)(t);
    return true;
}
} // namespace PropValue

} // namespace tk
