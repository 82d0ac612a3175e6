/*
 * Puts a row of navigation buttons and a caption on a form and ties them to a db::DataControl that
 * the widget creates and deletes. A click moves the current record of the recordset and then emits
 * the data control's currentChanged with the new position, which is how listeners learn of the
 * move. Properties set by name go to the caption label or to the data control, and names not
 * handled here go on to Control.
 */
#include "toolkit/datawidget.h"

#include "storage/datacontrol.h"
#include "storage/recordset.h"
#include "toolkit/propvalues.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>

namespace tk {

namespace {
/** The data control's bar: first, previous, the caption, next, last. */
class DataBar : public QFrame
{
public:
    // The buttons and the label are created without a parent; adding them to the layout makes the
    // bar their parent, so they are deleted with it.
    DataBar()
    {
        setFrameShape(QFrame::Panel);
        setFrameShadow(QFrame::Sunken);
        auto* layout = new QHBoxLayout(this);
        layout->setContentsMargins(1, 1, 1, 1);
        layout->setSpacing(0);
        first = button(QStringLiteral("|<"));
        previous = button(QStringLiteral("<"));
        caption = new QLabel;
        // Keeps a caption that contains markup from being rendered as rich text.
        caption->setTextFormat(Qt::PlainText);
        caption->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        next = button(QStringLiteral(">"));
        last = button(QStringLiteral(">|"));
        layout->addWidget(first);
        layout->addWidget(previous);
        // The stretch of 1 gives the caption all the spare width, which keeps the buttons at the
        // two ends.
        layout->addWidget(caption, 1);
        layout->addWidget(next);
        layout->addWidget(last);
    }
    QToolButton* first;
    QToolButton* previous;
    QLabel* caption;
    QToolButton* next;
    QToolButton* last;

private:
    QToolButton* button(const QString& text)
    {
        auto* b = new QToolButton;
        b->setText(text);
        // A click on the bar leaves the keyboard focus where it was, so the control being edited
        // does not lose it.
        b->setFocusPolicy(Qt::NoFocus);
        b->setAutoRaise(true);
        return b;
    }
};
} // namespace

using PropValue::isName;

// The bar handed to Control becomes m_widget, and the casts in this class rely on it staying a
// DataBar. The caption starts as the control's name.
DataWidget::DataWidget(Form* form, const QString& name, int index)
    : Control(form, QStringLiteral("Data"), name, index, new DataBar), m_data(new db::DataControl)
{
    auto* bar = static_cast<DataBar*>(m_widget);
    bar->caption->setText(name);
    auto moveBy = [this](int how) {
        // Fetched anew at each click, because there is no recordset before a refresh; until then
        // the buttons do nothing.
        db::Recordset* rs = m_data->recordset();
        if (!rs)
            return;
        switch (how) {
        case 0:
            rs->moveFirst();
            break;
        case 1:
            // Keeps the position on a record: Previous on the first record runs to the
            // beginning-of-file position, and moveFirst() brings it back. Next does the same at
            // the other end with moveLast().
            if (!rs->movePrevious() || rs->bof())
                rs->moveFirst();
            break;
        case 2:
            if (!rs->moveNext() || rs->eof())
                rs->moveLast();
            break;
        default:
            rs->moveLast();
            break;
        }
        // Emitted after every click that finds a recordset, even when the record stays the same,
        // as with Next on the last one.
        emit m_data->currentChanged(rs->absolutePosition());
    };
    // The bar is the context object, so the connections end when it is destroyed. Each lambda
    // holds its own copy of moveBy, which outlives the constructor.
    QObject::connect(bar->first, &QToolButton::clicked, bar, [moveBy] { moveBy(0); });
    QObject::connect(bar->previous, &QToolButton::clicked, bar, [moveBy] { moveBy(1); });
    QObject::connect(bar->next, &QToolButton::clicked, bar, [moveBy] { moveBy(2); });
    QObject::connect(bar->last, &QToolButton::clicked, bar, [moveBy] { moveBy(3); });
}

DataWidget::~DataWidget()
{
    // The data control was created without a parent, so nothing else here deletes it.
    delete m_data;
}

db::DataControl* DataWidget::data() const
{
    return m_data;
}

db::Recordset* DataWidget::recordset() const
{
    return m_data->recordset();
}

QString DataWidget::caption() const
{
    return static_cast<DataBar*>(m_widget)->caption->text();
}

void DataWidget::setCaption(const QString& caption)
{
    static_cast<DataBar*>(m_widget)->caption->setText(caption);
}

bool DataWidget::refresh()
{
    return m_data->refresh();
}

QVariant DataWidget::prop(const QString& name, int sub) const
{
    if (isName(name, "Caption"))
        return caption();
    if (isName(name, "DatabaseName"))
        return m_data->databaseName();
    if (isName(name, "RecordSource"))
        return m_data->recordSource();
    if (isName(name, "ReadOnly"))
        return m_data->isReadOnly();
    return Control::prop(name, sub);
}

// A value is converted before anything is stored, so one that cannot be converted returns false
// and leaves the old setting in place.
bool DataWidget::setProp(const QString& name, const QVariant& value, int sub)
{
    QString t;
    bool b = false;
    if (isName(name, "Caption") || isName(name, "DatabaseName") || isName(name, "RecordSource")) {
        if (!PropValue::toText(value, &t))
            return false;
        if (isName(name, "Caption"))
            setCaption(t);
        else if (isName(name, "DatabaseName"))
            m_data->setDatabaseName(t);
        else
            m_data->setRecordSource(t);
        return true;
    }
    if (isName(name, "ReadOnly") || isName(name, "Exclusive")) {
        if (!PropValue::toBool(value, &b))
            return false;
        isName(name, "ReadOnly") ? m_data->setReadOnly(b) : m_data->setExclusive(b);
        return true;
    }
    // Reached only for names not matched above, so the base class decides whether the property
    // exists.
    return Control::setProp(name, value, sub);
}

} // namespace tk
