/*
 * Turns loosely typed property values into numbers, flags, texts and colours. toNumber is the
 * base: toInt and toColor go through it and add their own range checks, and toBool falls back on
 * it. A null or invalid value is refused first, and out is written only on success, so a caller's
 * default survives a false.
 */
#include "toolkit/propvalues.h"

#include <QLocale>

#include <cmath>
#include <limits>

namespace tk::PropValue {

bool isName(const QString& name, const char* expected)
{
    return name.compare(QLatin1String(expected), Qt::CaseInsensitive) == 0;
}

static bool usable(const QVariant& value)
{
    return value.isValid() && !value.isNull();
}

bool toNumber(const QVariant& value, double* out)
{
    if (!usable(value))
        return false;
    switch (value.typeId()) {
    // True becomes -1 and not 1, so toInt on a true flag gives -1 as well.
    case QMetaType::Bool:
        *out = value.toBool() ? -1 : 0;
        return true;
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Double:
    case QMetaType::Float: {
        const double d = value.toDouble();
        if (!std::isfinite(d))
            return false;
        *out = d;
        return true;
    }
    default:
        break;
    }
    if (!value.canConvert<QString>())
        return false;
    const QString text = value.toString().trimmed();
    if (text.isEmpty())
        return false;
    bool ok = false;
    // The C form goes first, so "1.5" reads the same in every locale. Only when it fails is the
    // user's locale tried, which lets "1,5" pass where the comma is the decimal sign.
    double d = text.toDouble(&ok);
    if (!ok)
        d = QLocale().toDouble(text, &ok);
    if (!ok) {
        // &H... hexadecimal literals, as colours are often written.
        QString t = text;
        // "&HFF&" loses its prefix and the closing ampersand, and "FF" is read as 255.
        if (t.startsWith(QLatin1String("&H"), Qt::CaseInsensitive)) {
            t = t.mid(2);
            if (t.endsWith(QLatin1Char('&')))
                t.chop(1);
            const qlonglong v = t.toLongLong(&ok, 16);
            d = double(v);
        }
    }
    if (!ok || !std::isfinite(d))
        return false;
    *out = d;
    return true;
}

bool toInt(const QVariant& value, int* out)
{
    double d = 0;
    if (!toNumber(value, &d))
        return false;
    const double r = std::round(d);
    // The range is checked before the cast, as converting a double outside int's range is
    // undefined. Rounding comes first: 2.5 gives 3 and -2.5 gives -3.
    if (r < double(std::numeric_limits<int>::min()) || r > double(std::numeric_limits<int>::max()))
        return false;
    *out = int(r);
    return true;
}

bool toBool(const QVariant& value, bool* out)
{
    if (!usable(value))
        return false;
    if (value.typeId() == QMetaType::Bool) {
        *out = value.toBool();
        return true;
    }
    // The two words need their own test because toNumber cannot read them. Other texts, such as
    // "-1" or "0", go on to the number below.
    if (value.typeId() == QMetaType::QString) {
        const QString t = value.toString().trimmed();
        if (t.compare(QLatin1String("True"), Qt::CaseInsensitive) == 0) {
            *out = true;
            return true;
        }
        if (t.compare(QLatin1String("False"), Qt::CaseInsensitive) == 0) {
            *out = false;
            return true;
        }
    }
    double d = 0;
    if (!toNumber(value, &d))
        return false;
    *out = d != 0;
    return true;
}

bool toText(const QVariant& value, QString* out)
{
    if (!usable(value) || !value.canConvert<QString>())
        return false;
    // QVariant's own text for a flag is lower case, so the two words are spelled out here.
    if (value.typeId() == QMetaType::Bool) {
        *out = value.toBool() ? QStringLiteral("True") : QStringLiteral("False");
        return true;
    }
    *out = value.toString();
    return true;
}

bool toColor(const QVariant& value, quint32* out)
{
    double d = 0;
    if (!toNumber(value, &d))
        return false;
    // Negative numbers are let in because a colour with the top bit set may arrive as a signed
    // 32-bit value: -2147483643 is masked to 0x80000005.
    if (d < double(std::numeric_limits<qint32>::min()) || d > double(std::numeric_limits<quint32>::max()))
        return false;
    const qint64 v = qint64(std::llround(d));
    *out = quint32(v & 0xFFFFFFFFu);
    return true;
}

} // namespace tk::PropValue
