#include "toolkit/flexgrid.h"

#include "toolkit/propvalues.h"
#include "toolkit/twips.h"

#include <QFontMetrics>
#include <QHeaderView>
#include <QTableWidget>
#include <QTextBoundaryFinder>

#include <algorithm>

#include <cmath>

namespace tk {

namespace {
Qt::Alignment qtAlignment(int alignment)
{
    switch (alignment) {
    case 1:
        return Qt::AlignRight | Qt::AlignVCenter;
    case 2:
        return Qt::AlignHCenter | Qt::AlignVCenter;
    default:
        return Qt::AlignLeft | Qt::AlignVCenter;
    }
}

/** The relative luminance of a colour, as contrast ratios use it. */
double luminance(const QColor& c)
{
    const auto linear = [](double v) {
        return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * linear(c.redF()) + 0.7152 * linear(c.greenF()) + 0.0722 * linear(c.blueF());
}

double contrast(const QColor& a, const QColor& b)
{
    const double la = luminance(a), lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

/** The preferred text colour where it can be read on back, else black or white, whichever reads better. */
QColor readableOn(const QColor& back, const QColor& preferred)
{
    if (contrast(back, preferred) >= 3)
        return preferred;
    return contrast(back, Qt::black) >= contrast(back, Qt::white) ? QColor(Qt::black) : QColor(Qt::white);
}
} // namespace

using PropValue::isName;

FlexGrid::FlexGrid(Form* form, const QString& name, int index)
    : Control(form, QStringLiteral("MSFlexGrid"), name, index, new QTableWidget(2, 2))
{
    QTableWidget* t = table();
    t->horizontalHeader()->hide();
    t->verticalHeader()->hide();
    t->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Tab leaves the grid for the next control; the arrows move between cells.
    t->setTabKeyNavigation(false);
    // The cells' own colours carry meaning: the current cell is shown by its focus frame, never by a
    // selection colour painted over them.
    t->setSelectionMode(QAbstractItemView::NoSelection);
    t->verticalHeader()->setDefaultSectionSize(qMax(16, t->fontMetrics().height() + 4));
    t->horizontalHeader()->setDefaultSectionSize(twipsToPixels(960));
    QObject::connect(t, &QTableWidget::cellPressed, t, [this](int r, int c) {
        m_mouseRow = r;
        m_mouseCol = c;
    });
    QObject::connect(t, &QTableWidget::cellClicked, t, [this](int r, int c) {
        m_row = r;
        m_col = c;
        raiseClick();
    });
    QObject::connect(t, &QTableWidget::cellDoubleClicked, t, [this] { raiseDblClick(); });
    styleFixed();
}

QTableWidget* FlexGrid::table() const
{
    return static_cast<QTableWidget*>(m_widget);
}

QTableWidgetItem* FlexGrid::cell(int row, int col, bool create) const
{
    QTableWidget* t = table();
    if (row < 0 || col < 0 || row >= t->rowCount() || col >= t->columnCount())
        return nullptr;
    QTableWidgetItem* item = t->item(row, col);
    if (!item && create) {
        item = new QTableWidgetItem;
        const bool fixed = row < m_fixedRows || col < m_fixedCols;
        item->setFlags(fixed ? Qt::ItemIsEnabled : (Qt::ItemIsEnabled | Qt::ItemIsSelectable));
        if (fixed)
            paintFixed(item);
        item->setTextAlignment(qtAlignment(colAlignment(col)));
        t->setItem(row, col, item);
    }
    return item;
}

void FlexGrid::styleFixed()
{
    QTableWidget* t = table();
    for (int r = 0; r < t->rowCount(); ++r) {
        for (int c = 0; c < t->columnCount(); ++c) {
            const bool fixed = r < m_fixedRows || c < m_fixedCols;
            QTableWidgetItem* item = t->item(r, c);
            if (!item && !fixed)
                continue;
            item = cell(r, c, true);
            item->setFlags(fixed ? Qt::ItemIsEnabled : (Qt::ItemIsEnabled | Qt::ItemIsSelectable));
            if (fixed) {
                paintFixed(item);
            } else if (item->background().color() == fixedColor()) {
                item->setBackground(QBrush());
                item->setData(Qt::ForegroundRole, QVariant());
            }
        }
    }
}

QColor FlexGrid::fixedColor() const
{
    return table()->palette().color(QPalette::Button);
}

void FlexGrid::paintFixed(QTableWidgetItem* item) const
{
    // Header cells take the palette's button colours, so that they read under a dark palette too.
    item->setBackground(fixedColor());
    item->setForeground(table()->palette().color(QPalette::ButtonText));
}

void FlexGrid::setLastColumnFills(bool on)
{
    m_lastColumnFills = on;
    applyColumnFill();
}

void FlexGrid::applyColumnFill()
{
    QHeaderView* header = table()->horizontalHeader();
    // Stretch, not the header's stretching last section: that one never gets narrower than it was set,
    // and a header padded with blanks would then reach beyond the grid.
    for (int c = 0; c < cols(); ++c) {
        const bool fills = m_lastColumnFills && c == cols() - 1;
        header->setSectionResizeMode(c, fills ? QHeaderView::Stretch : QHeaderView::Interactive);
    }
}

void FlexGrid::fitColWidthToText(int col)
{
    if (col < 0 || col >= cols())
        return;
    // The view's own measure counts the style's cell margins, which a text width alone leaves out.
    table()->resizeColumnToContents(col);
}

int FlexGrid::rows() const
{
    return table()->rowCount();
}

void FlexGrid::setRows(int rows)
{
    if (rows < 0)
        return;
    const int old = table()->rowCount();
    table()->setRowCount(rows);
    if (rows > old && (old < m_fixedRows || m_fixedCols > 0))
        styleFixed();
    if (m_row >= rows)
        m_row = qMax(0, rows - 1);
}

int FlexGrid::cols() const
{
    return table()->columnCount();
}

void FlexGrid::setCols(int cols)
{
    if (cols < 0)
        return;
    const int old = table()->columnCount();
    table()->setColumnCount(cols);
    while (m_alignments.size() < cols)
        m_alignments << 0;
    if (cols > old)
        styleFixed();
    if (cols != old)
        applyColumnFill();
    if (m_col >= cols)
        m_col = qMax(0, cols - 1);
}

int FlexGrid::row() const
{
    return m_row;
}

void FlexGrid::setRow(int row)
{
    if (row >= 0 && row < rows())
        m_row = row;
}

int FlexGrid::col() const
{
    return m_col;
}

void FlexGrid::setCol(int col)
{
    if (col >= 0 && col < cols())
        m_col = col;
}

QString FlexGrid::text() const
{
    return textMatrix(m_row, m_col);
}

void FlexGrid::setText(const QString& text)
{
    setTextMatrix(m_row, m_col, text);
}

QString FlexGrid::textMatrix(int row, int col) const
{
    const QTableWidgetItem* item = cell(row, col, false);
    return item ? item->text() : QString();
}

void FlexGrid::setTextMatrix(int row, int col, const QString& text)
{
    if (QTableWidgetItem* item = cell(row, col, true))
        item->setText(text);
}

quint32 FlexGrid::cellBackColor() const
{
    const QTableWidgetItem* item = cell(m_row, m_col, false);
    if (!item || item->background().style() == Qt::NoBrush)
        return 0;
    if (m_row < m_fixedRows || m_col < m_fixedCols) {
        if (item->background().color() == fixedColor())
            return 0;
    }
    return bgrFromColor(item->background().color());
}

void FlexGrid::setCellBackColor(quint32 bgr)
{
    QTableWidgetItem* item = cell(m_row, m_col, true);
    if (!item)
        return;
    const bool fixed = m_row < m_fixedRows || m_col < m_fixedCols;
    // Colour 0 gives the cell back the grid's normal colour.
    if (bgr == 0 && fixed) {
        paintFixed(item);
    } else if (bgr == 0) {
        item->setBackground(QBrush());
        item->setData(Qt::ForegroundRole, QVariant());
    } else {
        // A cell of its own colour keeps the palette's text colour where that can be read on it.
        const QColor back = colorFromBgr(bgr);
        item->setBackground(back);
        item->setForeground(readableOn(back, table()->palette().color(QPalette::Text)));
    }
}

QString FlexGrid::cellToolTip() const
{
    const QTableWidgetItem* item = cell(m_row, m_col, false);
    return item ? item->toolTip() : QString();
}

void FlexGrid::setCellToolTip(const QString& text)
{
    if (QTableWidgetItem* item = cell(m_row, m_col, true))
        item->setToolTip(ReadableTip(text));
}

QString ReadableTip(const QString& text)
{
    if (text.size() <= kTipLength)
        return text;
    // A tip as long as a page is one tiny line at the screen's edge: it is cut where a character ends.
    QTextBoundaryFinder characters(QTextBoundaryFinder::Grapheme, text);
    characters.setPosition(kTipLength);
    if (!characters.isAtBoundary())
        characters.toPreviousBoundary();
    return text.left(std::max<qsizetype>(0, characters.position())) + QChar(0x2026);
}

double FlexGrid::colWidth(int col) const
{
    if (col < 0 || col >= cols())
        return -1;
    return pixelsToTwips(table()->columnWidth(col));
}

void FlexGrid::setColWidth(int col, double twips)
{
    if (col < 0 || col >= cols())
        return;
    table()->setColumnWidth(col, qMax(0, twipsToPixels(twips)));
}

double FlexGrid::rowHeight(int row) const
{
    if (row < 0 || row >= rows())
        return -1;
    return pixelsToTwips(table()->rowHeight(row));
}

void FlexGrid::setRowHeight(int row, double twips)
{
    if (row < 0) {
        table()->verticalHeader()->setDefaultSectionSize(qMax(1, twipsToPixels(twips)));
        return;
    }
    if (row < rows())
        table()->setRowHeight(row, qMax(0, twipsToPixels(twips)));
}

QString FlexGrid::formatString() const
{
    return m_formatString;
}

void FlexGrid::setFormatString(const QString& format)
{
    m_formatString = format;
    QString columnsPart = format;
    QString rowsPart;
    const int semi = int(format.indexOf(QLatin1Char(';')));
    if (semi >= 0) {
        columnsPart = format.left(semi);
        rowsPart = format.mid(semi + 1);
    }
    const QStringList pieces = columnsPart.split(QLatin1Char('|'));
    setCols(int(pieces.size()));
    if (rows() < m_fixedRows)
        setRows(m_fixedRows);
    const QFontMetrics fm(table()->font());
    for (int c = 0; c < pieces.size(); ++c) {
        QString text = pieces.at(c);
        int alignment = 0;
        if (text.startsWith(QLatin1Char('<'))) {
            text.remove(0, 1);
        } else if (text.startsWith(QLatin1Char('>'))) {
            alignment = 1;
            text.remove(0, 1);
        } else if (text.startsWith(QLatin1Char('^'))) {
            alignment = 2;
            text.remove(0, 1);
        }
        setColAlignment(c, alignment);
        if (m_fixedRows > 0)
            setTextMatrix(0, c, text);
        // Each column is made as wide as its header text.
        table()->setColumnWidth(c, fm.horizontalAdvance(text) + 8);
    }
    if (!rowsPart.isEmpty()) {
        const QStringList rowTexts = rowsPart.split(QLatin1Char('|'));
        if (rows() < rowTexts.size())
            setRows(int(rowTexts.size()));
        for (int r = 0; r < rowTexts.size(); ++r) {
            if (r > 0 || m_fixedRows == 0)
                setTextMatrix(r, 0, rowTexts.at(r));
        }
    }
}

void FlexGrid::setFixedRows(int rows)
{
    if (rows < 0 || rows > this->rows())
        return;
    m_fixedRows = rows;
    styleFixed();
}

void FlexGrid::setFixedCols(int cols)
{
    if (cols < 0 || cols > this->cols())
        return;
    m_fixedCols = cols;
    styleFixed();
}

int FlexGrid::colAlignment(int col) const
{
    return (col >= 0 && col < m_alignments.size()) ? m_alignments.at(col) : 0;
}

void FlexGrid::setColAlignment(int col, int alignment)
{
    if (col < 0 || col >= cols())
        return;
    while (m_alignments.size() <= col)
        m_alignments << 0;
    m_alignments[col] = alignment;
    for (int r = 0; r < rows(); ++r) {
        if (QTableWidgetItem* item = table()->item(r, col))
            item->setTextAlignment(qtAlignment(alignment));
    }
}

QVariant FlexGrid::prop(const QString& name, int sub) const
{
    if (isName(name, "Rows"))
        return rows();
    if (isName(name, "Cols"))
        return cols();
    if (isName(name, "Row"))
        return m_row;
    if (isName(name, "Col"))
        return m_col;
    if (isName(name, "Text"))
        return text();
    if (isName(name, "TextMatrix")) {
        // sub is row * 65536 + column
        const int r = sub >> 16, c = sub & 0xFFFF;
        if (sub < 0 || r >= rows() || c >= cols())
            return QVariant();
        return textMatrix(r, c);
    }
    if (isName(name, "CellBackColor"))
        return cellBackColor();
    if (isName(name, "ColWidth"))
        return (sub >= 0 && sub < cols()) ? QVariant(colWidth(sub)) : QVariant();
    if (isName(name, "RowHeight"))
        return (sub >= 0 && sub < rows()) ? QVariant(rowHeight(sub)) : QVariant();
    if (isName(name, "ColAlignment"))
        return (sub >= 0 && sub < cols()) ? QVariant(colAlignment(sub)) : QVariant();
    if (isName(name, "FormatString"))
        return m_formatString;
    if (isName(name, "FixedRows"))
        return m_fixedRows;
    if (isName(name, "FixedCols"))
        return m_fixedCols;
    if (isName(name, "MouseRow"))
        return m_mouseRow;
    if (isName(name, "MouseCol"))
        return m_mouseCol;
    return Control::prop(name, sub);
}

bool FlexGrid::setProp(const QString& name, const QVariant& value, int sub)
{
    int i = 0;
    double d = 0;
    QString t;
    if (isName(name, "Rows") || isName(name, "Cols") || isName(name, "Row") || isName(name, "Col") ||
        isName(name, "FixedRows") || isName(name, "FixedCols")) {
        if (!PropValue::toInt(value, &i) || i < 0)
            return false;
        if (isName(name, "Rows")) {
            if (i < m_fixedRows)
                return false;
            setRows(i);
        } else if (isName(name, "Cols")) {
            if (i < m_fixedCols)
                return false;
            setCols(i);
        } else if (isName(name, "Row")) {
            if (i >= rows())
                return false;
            setRow(i);
        } else if (isName(name, "Col")) {
            if (i >= cols())
                return false;
            setCol(i);
        } else if (isName(name, "FixedRows")) {
            if (i > rows())
                return false;
            setFixedRows(i);
        } else {
            if (i > cols())
                return false;
            setFixedCols(i);
        }
        return true;
    }
    if (isName(name, "Text") || isName(name, "FormatString")) {
        if (!PropValue::toText(value, &t))
            return false;
        isName(name, "Text") ? setText(t) : setFormatString(t);
        return true;
    }
    if (isName(name, "TextMatrix")) {
        const int r = sub >> 16, c = sub & 0xFFFF;
        if (sub < 0 || r >= rows() || c >= cols() || !PropValue::toText(value, &t))
            return false;
        setTextMatrix(r, c, t);
        return true;
    }
    if (isName(name, "CellBackColor")) {
        quint32 c = 0;
        if (!PropValue::toColor(value, &c))
            return false;
        setCellBackColor(c);
        return true;
    }
    if (isName(name, "ColWidth") || isName(name, "RowHeight")) {
        const int count = isName(name, "ColWidth") ? cols() : rows();
        if (sub < 0 || sub >= count || !PropValue::toNumber(value, &d) || d < 0)
            return false;
        isName(name, "ColWidth") ? setColWidth(sub, d) : setRowHeight(sub, d);
        return true;
    }
    if (isName(name, "ColAlignment")) {
        if (sub < 0 || sub >= cols() || !PropValue::toInt(value, &i) || i < 0 || i > 2)
            return false;
        setColAlignment(sub, i);
        return true;
    }
    return Control::setProp(name, value, sub);
}

} // namespace tk
