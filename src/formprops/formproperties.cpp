#include "formprops/formproperties.h"

#include "formprops/designtexts.h"
#include "formprops/formkeys.h"
#include "formprops/propertyrows.h"
#include "startup/globals.h"
#include "storage/database.h"
#include "storage/recordset.h"
#include "toolkit/control.h"
#include "toolkit/controlkinds.h"
#include "toolkit/form.h"
#include "toolkit/optionbutton.h"
#include "toolkit/platform.h"

#include <QCoreApplication>
#include <QDir>
#include <QHash>
#include <QLocale>
#include <QRegularExpression>
#include <QVariant>
#include <QWidget>

#include <algorithm>
#include <array>
#include <cmath>

namespace {

const QString WindowRow = QStringLiteral("Me");
const QString ValueColumn = QStringLiteral("Value");

/** The control arrays that rows of the table may extend with new members. */
const QStringList LoadableArrays = {
    QStringLiteral("Labels"), QStringLiteral("Texts"),   QStringLiteral("Commands"), QStringLiteral("Frames"),
    QStringLiteral("Checks"), QStringLiteral("Options"), QStringLiteral("Lines")};

constexpr int MaxArrayIndex = 32767;
// Far beyond any screen; a stored place or size outside it is taken as damaged.
constexpr double TwipsLimit = 16777215.0;

using tk::ControlKind;
using tk::KeptCaption;
using tk::KeptValue;

const std::array<QString, 4> PlaceColumns = {QStringLiteral("Left"), QStringLiteral("Top"),
                                             QStringLiteral("Width"), QStringLiteral("Height")};

int GridColumns(const tk::Control& c, const ControlKind& kind)
{
    const int count = c.prop(kind.columnCount).toInt();
    return kind.maxColumns > 0 ? std::min(count, kind.maxColumns) : count;
}

// --- Reading a row ------------------------------------------------------------------------------

/** A place in twips; a text that is no number, or a number no screen has, is no place. */
std::optional<double> twipsCell(const PropertyRow& row, const QString& column)
{
    const std::optional<QVariant> v = row.cell(column);
    if (!v)
        return std::nullopt;
    bool ok = false;
    const double twips = v->toDouble(&ok);
    if (!ok || !std::isfinite(twips) || std::abs(twips) > TwipsLimit)
        return std::nullopt;
    return twips;
}

std::optional<double> sizeCell(const PropertyRow& row, const QString& column)
{
    const std::optional<double> twips = twipsCell(row, column);
    if (!twips || *twips < 0)
        return std::nullopt;
    return twips;
}

std::optional<bool> flagFrom(const QVariant& v)
{
    if (v.typeId() == QMetaType::Bool)
        return v.toBool();
    const QString t = v.toString().trimmed();
    for (const char* yes : {"True", "Yes", "On"})
        if (t.compare(QLatin1String(yes), Qt::CaseInsensitive) == 0)
            return true;
    for (const char* no : {"False", "No", "Off"})
        if (t.compare(QLatin1String(no), Qt::CaseInsensitive) == 0)
            return false;
    bool ok = false;
    const double d = t.toDouble(&ok);
    if (!ok || !std::isfinite(d))
        return std::nullopt;
    return d != 0;
}

/** A check box value: 0 unchecked, 1 checked, 2 greyed. */
std::optional<int> checkValueFrom(const QString& text)
{
    bool ok = false;
    const double d = text.trimmed().toDouble(&ok);
    if (!ok || d != std::floor(d) || d < 0 || d > 2)
        return std::nullopt;
    return int(d);
}

/** A colour in its stored decimal &H00BBGGRR& form. */
std::optional<quint32> colorFrom(const QString& text)
{
    bool ok = false;
    const qlonglong n = text.trimmed().toLongLong(&ok);
    if (!ok || n < 0 || n > qlonglong(0xFFFFFFFFu))
        return std::nullopt;
    return quint32(n);
}

// --- Applying to a control ----------------------------------------------------------------------

/** Sets one property; a kind without it, or a value it refuses, leaves the control as it was. */
void transfer(tk::Control& c, const QString& property, const QVariant& value, int sub = -1)
{
    if (!c.setProp(property, value, sub)) {
        // Skipped: the next transfer runs all the same.
    }
}

void applyCaption(tk::Control& c, const ControlKind& kind, const QString& caption)
{
    const QString& property = kind.captionProperty;
    switch (kind.caption) {
    case KeptCaption::None:
        break;
    case KeptCaption::Plain:
        transfer(c, property, caption);
        break;
    case KeptCaption::FormatString:
        // An empty text holds no format at all; applying it would only wipe the designed headers.
        if (!caption.isEmpty())
            transfer(c, property, caption);
        break;
    case KeptCaption::HeaderList: {
        const QStringList headers = ParseHeaderList(caption, GridColumns(c, kind));
        for (int col = 0; col < headers.size(); ++col)
            transfer(c, property, headers[col], col);
        break;
    }
    }
}

void applyValue(tk::Control& c, const ControlKind& kind, const std::optional<QString>& value)
{
    if (!value)
        return;
    const QString& property = kind.valueProperty;
    switch (kind.value) {
    case KeptValue::None:
        break;
    case KeptValue::Text:
        transfer(c, property, *value);
        break;
    case KeptValue::Check:
        if (const std::optional<int> checked = checkValueFrom(*value))
            transfer(c, property, *checked);
        break;
    case KeptValue::Flag:
        if (const std::optional<bool> selected = flagFrom(*value))
            transfer(c, property, *selected);
        break;
    case KeptValue::Colour:
        if (const std::optional<quint32> color = colorFrom(*value))
            transfer(c, property, *color);
        break;
    case KeptValue::WidthList: {
        const QVector<std::optional<double>> widths = ParseWidthList(*value, GridColumns(c, kind));
        for (int col = 0; col < widths.size(); ++col) {
            const std::optional<double>& w = widths[col];
            if (w && *w >= 0 && *w <= TwipsLimit)
                transfer(c, property, *w, col);
        }
        break;
    }
    }
}

/**
 * Creates the array member that a row such as "Labels(7)" names, when the array is one of those
 * that rows may extend; its position, or -1.
 */
int createArrayMember(tk::Form& form, const QString& rowName)
{
    static const QRegularExpression memberName(QStringLiteral("^([^()]+)\\((0|[1-9][0-9]{0,4})\\)$"));
    const QRegularExpressionMatch m = memberName.match(rowName);
    if (!m.hasMatch())
        return -1;
    const QString arrayName = m.captured(1);
    const int index = m.captured(2).toInt();
    if (!LoadableArrays.contains(arrayName) || index > MaxArrayIndex || !form.isArray(arrayName))
        return -1;
    if (!form.loadArrayMember(arrayName, index))
        return -1;
    const int position = FindControlIndex(form, rowName);
    if (position >= 0)
        transfer(*form.control(position), QStringLiteral("Visible"), true);
    return position;
}

void applyControlRow(tk::Form& form, const PropertyRow& row, bool showTips)
{
    int position = FindControlIndex(form, row.name);
    if (position < 0)
        position = createArrayMember(form, row.name);
    if (position < 0)
        return; // a control the window does not have: the row stays for a later version of it
    tk::Control& c = *form.control(position);
    const ControlKind& kind = tk::ControlKinds::of(c);

    // A line's end points may lie anywhere; a size is never below 0.
    for (int i = 0; i < 4; ++i) {
        const std::optional<double> twips =
            i < 2 || kind.keepsEndPoints() ? twipsCell(row, PlaceColumns[i]) : sizeCell(row, PlaceColumns[i]);
        if (twips)
            transfer(c, kind.place[i], *twips);
    }

    if (const std::optional<QVariant> visible = row.cell(QStringLiteral("Visible")))
        if (const std::optional<bool> shown = flagFrom(*visible))
            transfer(c, QStringLiteral("Visible"), *shown);
    if (const std::optional<QString> tag = row.text(QStringLiteral("Tag")))
        c.setTag(*tag);

    QString caption = row.text(CapField).value_or(QString());
    if (caption.isEmpty())
        caption = row.text(QStringLiteral("CapEnglish")).value_or(QString());

    QString tip;
    if (showTips) {
        tip = row.text(TipField).value_or(QString());
        if (tip.isEmpty())
            tip = row.text(QStringLiteral("TipEnglish")).value_or(QString());
    }
    // Also with tips off, so that no stored or designed tip shows then.
    transfer(c, QStringLiteral("ToolTipText"), tip);

    applyCaption(c, kind, caption);
    applyValue(c, kind, row.text(ValueColumn));
}

void applyWindowRow(tk::Form& form, const PropertyRow& row)
{
    if (const std::optional<QString> caption = row.text(CapField))
        form.setCaption(*caption);
    // The window's load fits the place into the screen afterwards.
    if (const std::optional<double> left = twipsCell(row, QStringLiteral("Left")))
        form.setLeft(*left);
    if (const std::optional<double> top = twipsCell(row, QStringLiteral("Top")))
        form.setTop(*top);
    // A size the window could not be given by hand (a Height of 0) is as bad as one that does not read.
    if (const auto width = sizeCell(row, QStringLiteral("Width")); width && *width >= form.minimumWidth())
        form.setWidth(*width);
    if (const auto height = sizeCell(row, QStringLiteral("Height"));
        height && *height >= form.minimumHeight())
        form.setHeight(*height);
}

/** Option buttons of an array belong to the frame Frames(index \ 10), where the window has it. */
void placeOptionButtons(tk::Form& form)
{
    for (int i = 0; i < form.controlCount(); ++i) {
        tk::Control* c = form.control(i);
        if (!dynamic_cast<tk::OptionButton*>(c) || !c->hasIndex())
            continue;
        tk::Control* frame = form.find(QStringLiteral("Frames"), c->index() / 10);
        if (!frame || !tk::ControlKinds::of(*frame).holdsControls || frame == c->container())
            continue;
        if (!c->setContainer(frame)) {
            // Skipped: the button stays where it is.
        }
    }
}

/** Moving option buttons between frames changes which one is set, so their values come again. */
void applyOptionValues(tk::Form& form, const QList<PropertyRow>& rows)
{
    QHash<QString, const PropertyRow*> byName;
    for (const PropertyRow& row : rows)
        byName.insert(row.name.toLower(), &row);
    for (int i = 0; i < form.controlCount(); ++i) {
        tk::Control* c = form.control(i);
        if (!dynamic_cast<tk::OptionButton*>(c))
            continue;
        // Rows are found by name as the index finds them: without regard to case.
        if (const PropertyRow* row = byName.value(c->rowName().toLower()))
            applyValue(*c, tk::ControlKinds::of(*c), row->text(ValueColumn));
    }
}

// --- Collecting a row ---------------------------------------------------------------------------

void setFromProp(PropertyRow& row, const QString& column, const tk::Control& c, const QString& property)
{
    const QVariant v = c.prop(property);
    if (v.isValid())
        row.set(column, v);
}

/**
 * A caption goes over a stored one only when it is marked to be kept (the user gave it by hand, or it
 * carries a setting), and then into the current language. Otherwise it may be one the program set while
 * running, or the English one shown for want of a translation, so it only fills a row being added, as the
 * English caption every language falls back to.
 */
void storeCaption(PropertyRow& row, const tk::Form& form, const QVariant& caption)
{
    if (form.captionStoredOnClose(row.name))
        row.set(CapField, caption);
    else
        row.setIfNew(QStringLiteral("CapEnglish"), caption);
}

void collectCaption(PropertyRow& row, const tk::Form& form, const tk::Control& c, const ControlKind& kind)
{
    const QString& property = kind.captionProperty;
    switch (kind.caption) {
    case KeptCaption::None:
        break;
    case KeptCaption::Plain:
        if (const QVariant caption = c.prop(property); caption.isValid())
            storeCaption(row, form, caption);
        break;
    case KeptCaption::FormatString: {
        // The top row's texts; the grid rebuilds its format from them.
        const int rows = c.prop(QStringLiteral("Rows")).toInt();
        const int cols = GridColumns(c, kind);
        QStringList headers;
        for (int col = 0; col < cols; ++col)
            headers << c.prop(QStringLiteral("TextMatrix"), col).toString();
        if (rows > 0 && cols > 0)
            storeCaption(row, form, headers.join(QLatin1Char('|')));
        break;
    }
    case KeptCaption::HeaderList: {
        QString headers;
        for (int col = 0; col < GridColumns(c, kind); ++col)
            headers += c.prop(property, col).toString() + QLatin1Char('|');
        storeCaption(row, form, headers);
        break;
    }
    }
}

void collectValue(PropertyRow& row, const tk::Control& c, const ControlKind& kind)
{
    const QString& property = kind.valueProperty;
    switch (kind.value) {
    case KeptValue::None:
        break;
    case KeptValue::Text:
        setFromProp(row, ValueColumn, c, property);
        break;
    case KeptValue::Check:
    case KeptValue::Flag:
    case KeptValue::Colour: {
        const QVariant v = c.prop(property);
        if (!v.isValid())
            break;
        if (kind.value == KeptValue::Check)
            row.set(ValueColumn, QString::number(v.toInt()));
        else if (kind.value == KeptValue::Flag)
            row.set(ValueColumn, v.toBool() ? QStringLiteral("True") : QStringLiteral("False"));
        else
            row.set(ValueColumn, QString::number(v.toUInt()));
        break;
    }
    case KeptValue::WidthList: {
        QVector<double> widths;
        for (int col = 0; col < GridColumns(c, kind); ++col)
            widths << c.prop(property, col).toDouble();
        row.set(ValueColumn, WidthListText(widths));
        break;
    }
    }
}

/**
 * Whether the window's place says something: it has been on the screen, or it was placed in code. A
 * window the system places has no place of its own before it is first shown.
 */
bool hasOwnPlace(const tk::Form& form)
{
    const QWidget* w = form.widget();
    return w->testAttribute(Qt::WA_WState_Created) || w->testAttribute(Qt::WA_Moved);
}

PropertyRow collectWindowRow(const tk::Form& form)
{
    PropertyRow row;
    row.name = WindowRow;
    storeCaption(row, form, form.caption());
    // A maximised window comes back in its normal place, from where it can be maximised again.
    const QRectF place = form.normalPlace();
    if (hasOwnPlace(form)) {
        row.set(QStringLiteral("Left"), place.left());
        row.set(QStringLiteral("Top"), place.top());
    }
    row.set(QStringLiteral("Width"), place.width());
    row.set(QStringLiteral("Height"), place.height());
    return row;
}

PropertyRow collectControlRow(const tk::Form& form, const tk::Control& c, bool withTips)
{
    const ControlKind& kind = tk::ControlKinds::of(c);
    PropertyRow row;
    row.name = c.rowName();
    if (withTips) {
        const QString tipEnglish = QStringLiteral("TipEnglish");
        const QVariant tip = c.prop(QStringLiteral("ToolTipText"));
        if (!tip.isValid()) {
            // A kind without a tool tip keeps what its row holds.
        } else if (TipField.compare(tipEnglish, Qt::CaseInsensitive) == 0) {
            row.set(TipField, tip);
        } else {
            // The designed tips are English, and so is the fallback shown for a tip not translated.
            row.setIfNew(tipEnglish, tip);
            row.setUnlessFallback(TipField, tip, tipEnglish);
        }
    }
    for (int i = 0; i < 4; ++i)
        setFromProp(row, PlaceColumns[i], c, kind.place[i]);
    row.set(QStringLiteral("Tag"), c.tag());
    // Visibility is kept only in tables that have the column (the writer skips it elsewhere), and only
    // from a window on show, since a hidden window's controls say nothing about how they should look.
    if (form.visible())
        setFromProp(row, QStringLiteral("Visible"), c, QStringLiteral("Visible"));
    collectCaption(row, form, c, kind);
    collectValue(row, c, kind);
    return row;
}

bool askToSave(const tk::Form& form)
{
    return tk::Platform::current().askYesNo(QStringLiteral("Save '") + form.name() +
                                            QStringLiteral("' properties to DATABASE?"));
}

/** Writes the window's rows and closes the table; false, with the file's answer, when it refused them. */
bool writeRows(std::unique_ptr<db::Recordset>& PropertyTable, const QList<PropertyRow>& rows,
               QString* reason = nullptr)
{
    // Rows are found by name through the index; without it every save would add them all again (such a
    // table is left as it is, by design). With the local database closed the rows have nowhere to go.
    bool stored = !!LocalDb;
    if (LocalDb && PropertyTable->index() == PropertyNameIndex)
        stored = WritePropertyRows(*LocalDb, *PropertyTable, rows);
    if (!stored && reason)
        *reason = PropertyTable->lastError();
    PropertyTable->close();
    PropertyTable.reset();
    return stored;
}

} // namespace

int FindControlIndex(const tk::Form& form, const QString& name)
{
    const bool arrayForm = name.contains(QLatin1Char('('));
    for (int i = 0; i < form.controlCount(); ++i) {
        const tk::Control* c = form.control(i);
        if (!c)
            continue;
        const QString candidate = arrayForm && c->hasIndex() ? c->rowName() : c->name();
        if (candidate == name)
            return i;
    }
    return -1;
}

void ApplyPropertyRows(tk::Form& form, const QList<PropertyRow>& rows, bool showTips)
{
    for (const PropertyRow& row : rows) {
        if (row.name == WindowRow)
            applyWindowRow(form, row);
        else
            applyControlRow(form, row, showTips);
    }
    placeOptionButtons(form);
    applyOptionValues(form, rows);
}

QList<PropertyRow> CollectPropertyRows(const tk::Form& form, bool withTips)
{
    QList<PropertyRow> rows{collectWindowRow(form)};
    for (int i = 0; i < form.controlCount(); ++i)
        if (const tk::Control* c = form.control(i))
            rows << collectControlRow(form, *c, withTips);
    return rows;
}

void LoadFormProperties(tk::Form& form, std::unique_ptr<db::Recordset>& PropertyTable, bool showTips)
{
    PropertyTable.reset();
    if (!LocalDb || !LocalDb->isOpen())
        return;
    const QString table = form.name();

    bool created = false;
    // Without a usable table (one without its index that cannot get it) the window keeps its design.
    if (!EnsurePropertyTable(*LocalDb, table, &created))
        return;
    if (created) {
        // First use: the table is filled from the designed window, tips and all, then read back.
        PropertyTable = OpenPropertyTable(*LocalDb, table);
        if (!PropertyTable)
            return;
        if (EditMode)
            EndEditMode(form);
        if (DevMode && !askToSave(form))
            return;
        // The designed state, tips and all, with the help and Danish texts the window ships.
        QList<PropertyRow> rows = CollectPropertyRows(form, true);
        AddDesignTexts(table, rows);
        writeRows(PropertyTable, rows);
    }

    PropertyTable = OpenPropertyTable(*LocalDb, table);
    if (!PropertyTable || PropertyTable->recordCount() == 0)
        return;
    if (DevMode && !tk::Platform::current().askYesNo(QStringLiteral("Load '") + table +
                                                     QStringLiteral("' properties from DATABASE?")))
        return;
    if (EnsureLanguageColumns(*LocalDb, table, *PropertyTable)) {
        PropertyTable->close();
        PropertyTable = OpenPropertyTable(*LocalDb, table);
        if (!PropertyTable)
            return;
    }
    ApplyPropertyRows(form, ReadPropertyRows(*PropertyTable), showTips);
}

void SaveFormProperties(tk::Form& form, std::unique_ptr<db::Recordset>& PropertyTable, bool showTips)
{
    if (EditMode)
        EndEditMode(form);
    if (!PropertyTable || !PropertyTable->isOpen())
        return;
    if (DevMode && !askToSave(form))
        return;
    QString reason;
    if (writeRows(PropertyTable, CollectPropertyRows(form, showTips), &reason))
        return;
    // The user changed the window (its place, its size, a layout edited, a setting) and would otherwise
    // find it as before next time without knowing why.
    QString text = QCoreApplication::translate(
                       "FormProperties", "The window \"%1\" (its place, size, texts and settings) could "
                                         "not be stored in %2: it opens as it was stored before next time.")
                       .arg(form.caption().isEmpty() ? form.name() : form.caption(),
                            QDir::toNativeSeparators(FormDbPath));
    if (!reason.isEmpty())
        text += QStringLiteral("\n") + reason;
    tk::Platform::current().messageBox(text, tk::MessageIcon::Warning);
}

std::optional<double> LeadingNumber(const QString& text)
{
    QString s;
    for (const QChar ch : text)
        if (ch != QLatin1Char(' ') && ch != QLatin1Char('\t') && ch != QLatin1Char('\n') &&
            ch != QLatin1Char('\r'))
            s += ch;

    int i = 0;
    auto digitsFrom = [&s](int& at) {
        const int start = at;
        while (at < s.size() && s[at].isDigit() && s[at].unicode() < 128)
            ++at;
        return at - start;
    };
    if (i < s.size() && (s[i] == QLatin1Char('+') || s[i] == QLatin1Char('-')))
        ++i;
    int digits = digitsFrom(i);
    if (i < s.size() && s[i] == QLatin1Char('.')) {
        ++i;
        digits += digitsFrom(i);
    }
    if (digits == 0)
        return std::nullopt;
    int end = i;
    if (i < s.size() && QStringLiteral("eEdD").contains(s[i])) {
        int e = i + 1;
        if (e < s.size() && (s[e] == QLatin1Char('+') || s[e] == QLatin1Char('-')))
            ++e;
        if (digitsFrom(e) > 0)
            end = e;
    }
    QString number = s.left(end);
    number.replace(QLatin1Char('d'), QLatin1Char('e')).replace(QLatin1Char('D'), QLatin1Char('e'));
    bool ok = false;
    const double value = QLocale::c().toDouble(number, &ok);
    if (!ok || !std::isfinite(value))
        return std::nullopt;
    return value;
}

QVector<std::optional<double>> ParseWidthList(const QString& text, int maxCount)
{
    QVector<std::optional<double>> widths;
    qsizetype from = 0;
    while (widths.size() < maxCount) {
        const qsizetype sep = text.indexOf(QLatin1Char(';'), from);
        if (sep < 0)
            break;
        widths << LeadingNumber(text.mid(from, sep - from));
        from = sep + 1;
    }
    return widths;
}

QStringList ParseHeaderList(const QString& text, int maxCount)
{
    QStringList headers;
    qsizetype from = 0;
    while (headers.size() < maxCount) {
        const qsizetype sep = text.indexOf(QLatin1Char('|'), from);
        if (sep < 0)
            break;
        headers << text.mid(from, sep - from);
        from = sep + 1;
    }
    return headers;
}

QString WidthListText(const QVector<double>& widths)
{
    QString text;
    for (double w : widths) {
        if (w == 0)
            w = 0; // no "-0"
        if (w >= 0)
            text += QLatin1Char(' ');
        text += QString::number(w, 'f', QLocale::FloatingPointShortest) + QLatin1Char(';');
    }
    return text;
}
