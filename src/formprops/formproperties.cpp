#include "formprops/formproperties.h"

#include "formprops/designtexts.h"
#include "formprops/formkeys.h"
#include "startup/globals.h"
#include "storage/database.h"
#include "storage/recordset.h"
#include "toolkit/control.h"
#include "toolkit/dbgrid.h"
#include "toolkit/flexgrid.h"
#include "toolkit/form.h"
#include "toolkit/platform.h"

#include <QLocale>
#include <QRegularExpression>
#include <QVariant>

#include <algorithm>
#include <cmath>

namespace {

const QString NameIndex = QStringLiteral("NameIndex");
const QString WindowRow = QStringLiteral("Me");

/** The control arrays that rows of the table may extend with new members. */
const QStringList LoadableArrays = {
    QStringLiteral("Labels"), QStringLiteral("Texts"),   QStringLiteral("Commands"), QStringLiteral("Frames"),
    QStringLiteral("Checks"), QStringLiteral("Options"), QStringLiteral("Lines")};

constexpr int DbGridColumns = 21;
constexpr int MaxArrayIndex = 32767;
// Far beyond any screen; a stored place or size outside it is taken as damaged.
constexpr double TwipsLimit = 16777215.0;

QList<db::FieldDef> propertyTableFields()
{
    using db::FieldType;
    auto text = [](const char* name, bool zeroLength) {
        return db::FieldDef{QString::fromLatin1(name), FieldType::Text, 0, zeroLength, false};
    };
    auto memo = [](const char* name) {
        return db::FieldDef{QString::fromLatin1(name), FieldType::Memo, 0, true, false};
    };
    auto single = [](const char* name) {
        return db::FieldDef{QString::fromLatin1(name), FieldType::Single, 0, false, false};
    };
    return {text("Name", false),     text("Value", true),      text("CapEnglish", true),
            text("CapDanish", true), text("TipEnglish", true), text("TipDanish", true),
            memo("HelpEnglish"),     memo("HelpDanish"),       single("Left"),
            single("Top"),           single("Width"),          single("Height"),
            text("Tag", true)};
}

// --- Reading a row ------------------------------------------------------------------------------

/** A column of the current row; nullopt when the table lacks the column or the row holds no value. */
std::optional<QVariant> cell(const db::Recordset& rs, const QString& field)
{
    std::optional<QVariant> v = rs.value(field);
    if (!v || v->isNull() || !v->isValid())
        return std::nullopt;
    return v;
}

std::optional<QString> textCell(const db::Recordset& rs, const QString& field)
{
    const std::optional<QVariant> v = cell(rs, field);
    if (!v)
        return std::nullopt;
    return v->toString();
}

/** A place in twips; a text that is no number, or a number no screen has, is no place. */
std::optional<double> twipsCell(const db::Recordset& rs, const QString& field)
{
    const std::optional<QVariant> v = cell(rs, field);
    if (!v)
        return std::nullopt;
    bool ok = false;
    const double twips = v->toDouble(&ok);
    if (!ok || !std::isfinite(twips) || std::abs(twips) > TwipsLimit)
        return std::nullopt;
    return twips;
}

std::optional<double> sizeCell(const db::Recordset& rs, const QString& field)
{
    const std::optional<double> twips = twipsCell(rs, field);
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

std::optional<bool> flagCell(const db::Recordset& rs, const QString& field)
{
    const std::optional<QVariant> v = cell(rs, field);
    if (!v)
        return std::nullopt;
    return flagFrom(*v);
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

void applyFlexGrid(tk::Control& c, const QString& caption, const std::optional<QString>& value)
{
    // An empty text holds no format at all; applying it would only wipe the designed headers.
    if (!caption.isEmpty())
        transfer(c, QStringLiteral("FormatString"), caption);
    auto* grid = dynamic_cast<tk::FlexGrid*>(&c);
    if (!grid || !value)
        return;
    const QVector<std::optional<double>> widths = ParseWidthList(*value, grid->cols());
    for (int col = 0; col < widths.size(); ++col) {
        const std::optional<double>& w = widths[col];
        if (w && *w >= 0 && *w <= TwipsLimit)
            transfer(c, QStringLiteral("ColWidth"), *w, col);
    }
}

void applyDbGrid(tk::Control& c, const QString& caption, const std::optional<QString>& value)
{
    auto* grid = dynamic_cast<tk::DBGrid*>(&c);
    if (!grid)
        return;
    const int columns = std::min(grid->columnCount(), DbGridColumns);
    const QStringList headers = ParseHeaderList(caption, columns);
    for (int col = 0; col < headers.size(); ++col)
        grid->setColumnCaption(col, headers[col]);
    if (!value)
        return;
    const QVector<std::optional<double>> widths = ParseWidthList(*value, columns);
    for (int col = 0; col < widths.size(); ++col) {
        const std::optional<double>& w = widths[col];
        if (w && *w >= 0 && *w <= TwipsLimit)
            grid->setColumnWidth(col, *w);
    }
}

/** The caption and "Value" of a row, applied by the control's kind. */
void applyByKind(tk::Control& c, const QString& caption, const db::Recordset& rs)
{
    const QString type = c.typeName();
    const std::optional<QString> value = textCell(rs, QStringLiteral("Value"));
    if (type == QLatin1String("TextBox") || type == QLatin1String("ComboBox")) {
        if (value)
            transfer(c, QStringLiteral("Text"), *value);
    } else if (type == QLatin1String("CheckBox")) {
        transfer(c, QStringLiteral("Caption"), caption);
        if (const std::optional<int> checked = value ? checkValueFrom(*value) : std::nullopt)
            transfer(c, QStringLiteral("Value"), *checked);
    } else if (type == QLatin1String("OptionButton")) {
        transfer(c, QStringLiteral("Caption"), caption);
        if (const std::optional<bool> selected = value ? flagFrom(*value) : std::nullopt)
            transfer(c, QStringLiteral("Value"), *selected);
    } else if (type == QLatin1String("MSFlexGrid")) {
        applyFlexGrid(c, caption, value);
    } else if (type == QLatin1String("DBGrid")) {
        applyDbGrid(c, caption, value);
    } else if (type == QLatin1String("Line")) {
        // Its colour came with its end points.
    } else {
        transfer(c, QStringLiteral("Caption"), caption);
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

void applyControlRow(tk::Form& form, const db::Recordset& rs, const QString& rowName)
{
    int position = FindControlIndex(form, rowName);
    if (position < 0)
        position = createArrayMember(form, rowName);
    if (position < 0)
        return; // a control the window does not have: the row stays for a later version of it
    tk::Control& c = *form.control(position);

    if (c.typeName() == QLatin1String("Line")) {
        if (const auto x1 = twipsCell(rs, QStringLiteral("Left")))
            transfer(c, QStringLiteral("X1"), *x1);
        if (const auto y1 = twipsCell(rs, QStringLiteral("Top")))
            transfer(c, QStringLiteral("Y1"), *y1);
        if (const auto x2 = twipsCell(rs, QStringLiteral("Width")))
            transfer(c, QStringLiteral("X2"), *x2);
        if (const auto y2 = twipsCell(rs, QStringLiteral("Height")))
            transfer(c, QStringLiteral("Y2"), *y2);
        const std::optional<QString> value = textCell(rs, QStringLiteral("Value"));
        if (const std::optional<quint32> color = value ? colorFrom(*value) : std::nullopt)
            transfer(c, QStringLiteral("BorderColor"), *color);
    } else {
        if (const auto left = twipsCell(rs, QStringLiteral("Left")))
            transfer(c, QStringLiteral("Left"), *left);
        if (const auto top = twipsCell(rs, QStringLiteral("Top")))
            transfer(c, QStringLiteral("Top"), *top);
        if (const auto width = sizeCell(rs, QStringLiteral("Width")))
            transfer(c, QStringLiteral("Width"), *width);
        if (const auto height = sizeCell(rs, QStringLiteral("Height")))
            transfer(c, QStringLiteral("Height"), *height);
    }

    if (const std::optional<bool> visible = flagCell(rs, QStringLiteral("Visible")))
        transfer(c, QStringLiteral("Visible"), *visible);
    if (const std::optional<QString> tag = textCell(rs, QStringLiteral("Tag")))
        c.setTag(*tag);

    QString caption = textCell(rs, CapField).value_or(QString());
    if (caption.isEmpty())
        caption = textCell(rs, QStringLiteral("CapEnglish")).value_or(QString());

    QString tip;
    if (ShowTips) {
        tip = textCell(rs, TipField).value_or(QString());
        if (tip.isEmpty())
            tip = textCell(rs, QStringLiteral("TipEnglish")).value_or(QString());
    }
    // Also with tips off, so that no stored or designed tip shows then.
    transfer(c, QStringLiteral("ToolTipText"), tip);

    applyByKind(c, caption, rs);
}

void applyWindowRow(tk::Form& form, const db::Recordset& rs)
{
    if (const std::optional<QString> caption = textCell(rs, CapField))
        form.setCaption(*caption);
    const std::optional<double> left = twipsCell(rs, QStringLiteral("Left"));
    if (left)
        form.setLeft(*left);
    const std::optional<double> top = twipsCell(rs, QStringLiteral("Top"));
    if (top)
        form.setTop(*top);
    if (const auto width = sizeCell(rs, QStringLiteral("Width")))
        form.setWidth(*width);
    if (const auto height = sizeCell(rs, QStringLiteral("Height")))
        form.setHeight(*height);

    // A window moved off the screen (another monitor, another resolution) comes back to its edge.
    // The stored edges are tested, as the window itself keeps its place in whole pixels.
    const QSize screen = tk::Platform::current().screenSizeTwips();
    const double x = left.value_or(form.left());
    if (x < 0 || x > screen.width() - 100)
        form.setLeft(0);
    const double y = top.value_or(form.top());
    if (y < 0 || y > screen.height() - 100)
        form.setTop(0);
}

/** Option buttons of an array belong to the frame Frames(index \ 10), where the window has it. */
void placeOptionButtons(tk::Form& form)
{
    for (int i = 0; i < form.controlCount(); ++i) {
        tk::Control* c = form.control(i);
        if (!c || c->typeName() != QLatin1String("OptionButton") || !c->hasIndex())
            continue;
        tk::Control* frame = form.find(QStringLiteral("Frames"), c->index() / 10);
        if (!frame || frame->typeName() != QLatin1String("Frame") || frame == c->container())
            continue;
        if (!c->setContainer(frame)) {
            // Skipped: the button stays where it is.
        }
    }
}

bool seekRow(db::Recordset& rs, const QString& rowName)
{
    return rs.seek(rowName) && !rs.noMatch() && rs.hasCurrent();
}

/** Moving option buttons between frames changes which one is set, so their values come again. */
void applyOptionValues(tk::Form& form, db::Recordset& rs)
{
    for (int i = 0; i < form.controlCount(); ++i) {
        tk::Control* c = form.control(i);
        if (!c || c->typeName() != QLatin1String("OptionButton") || !seekRow(rs, c->rowName()))
            continue;
        const std::optional<QString> value = textCell(rs, QStringLiteral("Value"));
        if (const std::optional<bool> selected = value ? flagFrom(*value) : std::nullopt)
            transfer(*c, QStringLiteral("Value"), *selected);
    }
}

std::unique_ptr<db::Recordset> openPropertyTable(const QString& table)
{
    std::unique_ptr<db::Recordset> rs = LocalDb->openTable(table);
    if (!rs)
        return nullptr;
    if (!rs->setIndex(NameIndex)) {
        rs->close();
        return nullptr;
    }
    rs->moveFirst();
    return rs;
}

bool createPropertyTable(const QString& table)
{
    return LocalDb->createTable(table, propertyTableFields()) &&
           LocalDb->createIndex(table, NameIndex, QStringLiteral("Name"), true);
}

/**
 * A table of the window's name made by hand may lack the index that rows are found by; it gets the
 * index when its names allow one (every row named, no name twice), and is otherwise left as it is.
 */
bool addNameIndex(const QString& table)
{
    if (!LocalDb->fieldNames(table).contains(QStringLiteral("Name"), Qt::CaseInsensitive))
        return false;
    const QString unnamed =
        QStringLiteral("SELECT COUNT(*) AS Unnamed FROM %1 WHERE \"Name\" IS NULL OR \"Name\" = ''")
            .arg(db::quoteIdentifier(table));
    std::unique_ptr<db::Recordset> count = LocalDb->openQuery(unnamed);
    if (!count || !count->moveFirst())
        return false;
    const std::optional<QVariant> n = count->value(QStringLiteral("Unnamed"));
    count->close();
    if (!n || n->toInt() != 0)
        return false;
    return LocalDb->createIndex(table, NameIndex, QStringLiteral("Name"), true);
}

/** Adds the caption, tip and help columns of the current language where the table lacks them. */
bool addLanguageColumns(const QString& table, const db::Recordset& rs)
{
    const QList<db::FieldDef> columns = {
        {QStringLiteral("Cap") + LanguageName, db::FieldType::Text, 0, true, false},
        {QStringLiteral("Tip") + LanguageName, db::FieldType::Text, 0, true, false},
        {QStringLiteral("Help") + LanguageName, db::FieldType::Memo, 0, true, false},
    };
    bool added = false;
    for (const db::FieldDef& column : columns) {
        if (rs.fieldIndex(column.name) >= 0)
            continue;
        if (LocalDb->appendField(table, column))
            added = true;
    }
    return added;
}

// --- Writing a row ------------------------------------------------------------------------------

/** Sets one column of the row being written; a column the table lacks or a value it refuses is skipped. */
void put(db::Recordset& rs, const QString& field, const QVariant& value)
{
    if (!rs.setValue(field, value)) {
        // Skipped: the row keeps its old value there (or none).
    }
}

void putProp(db::Recordset& rs, const QString& field, const tk::Control& c, const QString& property)
{
    const QVariant v = c.prop(property);
    if (v.isValid())
        put(rs, field, v);
}

/** Finds the row by name for editing, or begins a new one. */
bool beginRow(db::Recordset& rs, const QString& rowName)
{
    return seekRow(rs, rowName) ? rs.edit() : rs.addNew();
}

void endRow(db::Recordset& rs)
{
    if (!rs.update())
        rs.cancelUpdate(); // the row keeps what it held before
}

void saveFlexGrid(db::Recordset& rs, const tk::FlexGrid& grid)
{
    QStringList headers;
    QVector<double> widths;
    for (int col = 0; col < grid.cols(); ++col) {
        headers << grid.textMatrix(0, col);
        widths << grid.colWidth(col);
    }
    if (grid.rows() > 0 && grid.cols() > 0)
        put(rs, CapField, headers.join(QLatin1Char('|')));
    put(rs, QStringLiteral("Value"), WidthListText(widths));
}

void saveDbGrid(db::Recordset& rs, const tk::DBGrid& grid)
{
    QString headers;
    QVector<double> widths;
    const int columns = std::min(grid.columnCount(), DbGridColumns);
    for (int col = 0; col < columns; ++col) {
        const tk::GridColumn column = grid.column(col);
        headers += column.caption + QLatin1Char('|');
        widths << column.width;
    }
    put(rs, CapField, headers);
    put(rs, QStringLiteral("Value"), WidthListText(widths));
}

void saveByKind(db::Recordset& rs, const tk::Control& c)
{
    const QString type = c.typeName();
    const QString value = QStringLiteral("Value");
    const QString caption = QStringLiteral("Caption");
    if (type == QLatin1String("TextBox") || type == QLatin1String("ComboBox")) {
        putProp(rs, value, c, QStringLiteral("Text"));
    } else if (type == QLatin1String("CheckBox")) {
        putProp(rs, CapField, c, caption);
        const QVariant checked = c.prop(value);
        if (checked.isValid())
            put(rs, value, QString::number(checked.toInt()));
    } else if (type == QLatin1String("OptionButton")) {
        putProp(rs, CapField, c, caption);
        const QVariant selected = c.prop(value);
        if (selected.isValid())
            put(rs, value, selected.toBool() ? QStringLiteral("True") : QStringLiteral("False"));
    } else if (type == QLatin1String("MSFlexGrid")) {
        if (const auto* grid = dynamic_cast<const tk::FlexGrid*>(&c))
            saveFlexGrid(rs, *grid);
    } else if (type == QLatin1String("DBGrid")) {
        if (const auto* grid = dynamic_cast<const tk::DBGrid*>(&c))
            saveDbGrid(rs, *grid);
    } else if (type == QLatin1String("Line")) {
        // Its colour went with its end points.
    } else {
        putProp(rs, CapField, c, caption);
    }
}

void saveWindowRow(const tk::Form& form, db::Recordset& rs)
{
    if (!beginRow(rs, WindowRow))
        return;
    put(rs, QStringLiteral("Name"), WindowRow);
    put(rs, CapField, form.caption());
    put(rs, QStringLiteral("Left"), form.left());
    put(rs, QStringLiteral("Top"), form.top());
    put(rs, QStringLiteral("Width"), form.width());
    put(rs, QStringLiteral("Height"), form.height());
    // A window row the table refuses must not keep the window from closing.
    endRow(rs);
}

void saveControlRow(const tk::Form& form, const tk::Control& c, db::Recordset& rs)
{
    const QString rowName = c.rowName();
    if (!beginRow(rs, rowName))
        return;
    put(rs, QStringLiteral("Name"), rowName);
    if (ShowTips)
        putProp(rs, TipField, c, QStringLiteral("ToolTipText"));
    if (c.typeName() == QLatin1String("Line")) {
        putProp(rs, QStringLiteral("Left"), c, QStringLiteral("X1"));
        putProp(rs, QStringLiteral("Top"), c, QStringLiteral("Y1"));
        putProp(rs, QStringLiteral("Width"), c, QStringLiteral("X2"));
        putProp(rs, QStringLiteral("Height"), c, QStringLiteral("Y2"));
        const QVariant color = c.prop(QStringLiteral("BorderColor"));
        if (color.isValid())
            put(rs, QStringLiteral("Value"), QString::number(color.toUInt()));
    } else {
        for (const char* place : {"Left", "Top", "Width", "Height"})
            putProp(rs, QLatin1String(place), c, QLatin1String(place));
    }
    put(rs, QStringLiteral("Tag"), c.tag());
    // Visibility is kept only in tables that have the column, and only from a window on show,
    // since a hidden window's controls say nothing about how they should look.
    if (form.visible() && rs.fieldIndex(QStringLiteral("Visible")) >= 0)
        putProp(rs, QStringLiteral("Visible"), c, QStringLiteral("Visible"));
    saveByKind(rs, c);
    endRow(rs);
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

void LoadFormProperties(tk::Form& form, std::unique_ptr<db::Recordset>& PropertyTable)
{
    PropertyTable.reset();
    if (!LocalDb || !LocalDb->isOpen())
        return;
    const QString table = form.name();

    if (!LocalDb->tableExists(table)) {
        // First use: the table is filled from the designed window, then read back like any other.
        if (!createPropertyTable(table))
            return;
        PropertyTable = openPropertyTable(table);
        if (!PropertyTable)
            return;
        SaveFormProperties(form, PropertyTable);
        WriteDesignTexts(table);
    } else if (!LocalDb->indexExists(table, NameIndex) && !addNameIndex(table)) {
        // Without its index the table cannot be read or written by name: the window keeps its design.
        return;
    }

    PropertyTable = openPropertyTable(table);
    if (!PropertyTable)
        return;
    if (PropertyTable->recordCount() == 0)
        return;
    if (DevMode && !tk::Platform::current().askYesNo(QStringLiteral("Load '") + table +
                                                     QStringLiteral("' properties from DATABASE?")))
        return;

    if (addLanguageColumns(table, *PropertyTable)) {
        PropertyTable->close();
        PropertyTable = openPropertyTable(table);
        if (!PropertyTable)
            return;
    }

    db::Recordset& rs = *PropertyTable;
    const int rows = rs.recordCount();
    for (int row = 0; row < rows; ++row) {
        if (!rs.setAbsolutePosition(row))
            continue;
        const std::optional<QString> rowName = textCell(rs, QStringLiteral("Name"));
        if (!rowName)
            continue;
        if (*rowName == WindowRow)
            applyWindowRow(form, rs);
        else
            applyControlRow(form, rs, *rowName);
    }
    rs.moveFirst();
    placeOptionButtons(form);
    applyOptionValues(form, rs);
}

void SaveFormProperties(tk::Form& form, std::unique_ptr<db::Recordset>& PropertyTable)
{
    if (EditMode)
        EndEditMode(form);
    if (!PropertyTable || !PropertyTable->isOpen())
        return;
    if (DevMode && !tk::Platform::current().askYesNo(QStringLiteral("Save '") + form.name() +
                                                     QStringLiteral("' properties to DATABASE?")))
        return;

    db::Recordset& rs = *PropertyTable;
    // Rows are found by name through the index; without it every save would add them all again.
    if (rs.index() == NameIndex) {
        saveWindowRow(form, rs);
        for (int i = 0; i < form.controlCount(); ++i)
            if (const tk::Control* c = form.control(i))
                saveControlRow(form, *c, rs);
    }
    rs.close();
    PropertyTable.reset();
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
