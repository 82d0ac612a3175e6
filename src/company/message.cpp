#include "company/message.h"

#include "core/session.h"
#include "formprops/formproperties.h"
#include "startup/globals.h"
#include "storage/datacontrol.h"
#include "storage/recordset.h"
#include "toolkit/combobox.h"
#include "toolkit/commandbutton.h"
#include "toolkit/datawidget.h"
#include "toolkit/dbgrid.h"
#include "toolkit/label.h"
#include "toolkit/platform.h"
#include "toolkit/textbox.h"

#include <QCoreApplication>
#include <QLocale>
#include <QTextBoundaryFinder>

#include <algorithm>

namespace {

const QString kAll = QStringLiteral("ALL");
constexpr int kMessageTextLength = 80;

} // namespace

QString MessageLine(const QDateTime& moment, const QString& text)
{
    const QString stamp = QLocale::system().toString(moment, QStringLiteral("ddd HH:mm"));
    const QString line = stamp + QStringLiteral(" - ") + text;
    if (line.size() <= kMessageLineLength)
        return line;
    // Cut where a reader's character ends, so that no half of an emoji or a bare accent is left.
    QTextBoundaryFinder characters(QTextBoundaryFinder::Grapheme, line);
    characters.setPosition(kMessageLineLength);
    if (!characters.isAtBoundary())
        characters.toPreviousBoundary();
    return line.left(std::max<qsizetype>(0, characters.position()));
}

QString MessageRecipient(const QString& typed)
{
    const QString recipient = typed.trimmed().toUpper();
    // The list's first entry, "All" in the user's language, means everyone.
    const bool everyone = recipient == QLatin1String("USER") || recipient == Message::tr("All").toUpper();
    return everyone ? kAll : recipient;
}

QString WithoutBidiControls(const QString& text)
{
    QString shown;
    shown.reserve(text.size());
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        const bool control = u == 0x061C || u == 0x200E || u == 0x200F || (u >= 0x202A && u <= 0x202E) ||
                             (u >= 0x2066 && u <= 0x2069);
        if (!control)
            shown += c;
    }
    return shown;
}

QString NoRecipientText(const QString& typed, bool all)
{
    if (all)
        return QCoreApplication::translate("Message",
                                           "There is nobody else on the board to send the message to.");
    return QCoreApplication::translate(
               "Message", "There is no other user \"%1\" on the board: the message was not sent.\n\n"
                          "Choose a recipient from the list, or \"All\".")
        .arg(typed);
}

QStringList MessageRecipients(const QString& recipient, const QStringList& users, const QString& me)
{
    QStringList to;
    const QString self = me.toUpper();
    for (const QString& user : users) {
        const QString upper = user.toUpper();
        if (upper.isEmpty() || upper == self)
            continue;
        // Users rows that differ only in case are one user with one inbox: one copy each.
        if ((recipient == kAll || recipient == upper) && !to.contains(upper))
            to << upper;
    }
    return to;
}

Message::Message(Session& session) : PropertyForm(session, QStringLiteral("Message"))
{
    setCaption(QStringLiteral("Message To"));
    setControlBox(false);
    // Sizable, so that a long queue can be seen: the grid fills what the window has below the text.
    setSizable(true);
    setKeyPreview(true);
    // The system places the window; only its size is designed.
    setWidth(8130);
    setHeight(2280);

    ToLabel = add<tk::Label>(QStringLiteral("ToLabel"));
    ToLabel->move(120, 180, 315, 315);
    ToLabel->setCaption(QStringLiteral("To"));

    SendButton = add<tk::CommandButton>(QStringLiteral("SendButton"));
    SendButton->move(1860, 120, 1215, 372);
    SendButton->setCaption(QStringLiteral("&Send"));

    OKButton = add<tk::CommandButton>(QStringLiteral("OKButton"));
    OKButton->move(4080, 120, 1095, 375);
    OKButton->setCaption(QStringLiteral("&OK"));
    OKButton->setDefault(true);

    CancelButton = add<tk::CommandButton>(QStringLiteral("CancelButton"));
    CancelButton->move(6540, 120, 1095, 375);
    CancelButton->setCaption(QStringLiteral("&Cancel"));

    MessageTo = add<tk::ComboBox>(QStringLiteral("MessageTo"));
    MessageTo->move(60, 600, 1275, 315);
    MessageTo->setSorted(true);
    MessageTo->setText(QStringLiteral("To"));

    MessageText = add<tk::TextBox>(QStringLiteral("MessageText"));
    MessageText->move(1380, 600, 6675, 315);
    MessageText->setProp(QStringLiteral("MaxLength"), kMessageTextLength);
    MessageText->setText(QStringLiteral("Message"));

    MessageData = add<tk::DataWidget>(QStringLiteral("MessageData"));
    MessageData->move(1980, 1620, 2475, 375);
    MessageData->setCaption(QStringLiteral("MessageData"));
    // The grid shows the queue; the data control's navigation bar would only cover it.
    MessageData->setVisible(false);
    MessageData->data()->setExclusive(false);
    MessageData->data()->setReadOnly(false);
    MessageData->data()->setRecordSource(QStringLiteral("MessageBuffer"));

    MessageGrid = add<tk::DBGrid>(QStringLiteral("MessageGrid"));
    MessageGrid->move(120, 1080, 7935, 1155);
    tk::GridColumn toColumn;
    toColumn.caption = QStringLiteral("To");
    toColumn.dataField = QStringLiteral("To");
    toColumn.width = 1215;
    tk::GridColumn messageColumn;
    messageColumn.caption = QStringLiteral("Message");
    messageColumn.dataField = QStringLiteral("Message");
    messageColumn.width = 6300;
    MessageGrid->setColumns({toColumn, messageColumn});
    MessageGrid->setColumnHeaders(false);
    MessageGrid->setAllowAddNew(true);
    MessageGrid->setAllowDelete(true);
    MessageGrid->setAllowUpdate(true);
    MessageGrid->bind(MessageData);

    SendButton->onClick = [this] { SendButton_Click(); };
    OKButton->onClick = [this] { OKButton_Click(); };
    CancelButton->onClick = [this] { CancelButton_Click(); };
}

Message::~Message() = default;

void Message::Form_Load()
{
    LoadFormProperties(*this, PropertyTable, session().tipsShown());
    MessageData->data()->setDatabaseName(FormDbPath);
    // Without the queue table the grid stays empty; queueing then fails quietly as the poll would.
    if (!MessageData->refresh()) {
    }
    FillRecipients(session().boardUsers());
    LastTo.clear();
    LastText.clear();
}

void Message::FillRecipients(const QStringList& users)
{
    MessageTo->clear();
    MessageTo->addItem(tr("All"));
    for (const QString& user : users)
        MessageTo->addItem(user);
}

void Message::RefreshQueue()
{
    if (MessageData->refresh())
        MessageGrid->refresh();
}

void Message::Form_Resize()
{
    // The client area, not the outer size: the grid's last row must not lie under the window's frame.
    constexpr double kMargin = 60;
    if (const double h = scaleHeight() - MessageGrid->top() - kMargin; h > 500)
        MessageGrid->setHeight(h);
    if (const double w = scaleWidth() - MessageGrid->left() - kMargin; w > 500)
        MessageGrid->setWidth(w);
}

void Message::Form_Activate()
{
    MessageText->setFocus();
}

void Message::Form_GotFocus()
{
    MessageText->setFocus();
}

bool Message::QueueMessage()
{
    const QString recipient = MessageRecipient(MessageTo->text());
    const QString text = MessageText->text().trimmed();
    if (text.isEmpty())
        return true;
    // One window never queues the same text for the same recipient twice (Send, then Enter or OK).
    if (recipient == LastTo && text == LastText)
        return true;
    const QStringList recipients = MessageRecipients(recipient, session().boardUsers(), UserName);
    if (recipients.isEmpty()) {
        // A message that reaches nobody must not look sent; the window stays open to put it right.
        tk::Platform::current().messageBox(NoRecipientText(MessageTo->text().trimmed(), recipient == kAll),
                                           tk::MessageIcon::Warning);
        return false;
    }
    LastTo = recipient;
    LastText = text;
    const QString line = MessageLine(tk::Platform::current().now(), text);

    db::DataControl* data = MessageData->data();
    db::Recordset* queue = data->recordset();
    if (!queue && data->refresh())
        queue = data->recordset();
    QStringList failed;
    QString error;
    for (const QString& to : recipients) {
        if (queue && queue->addNew() && queue->setValue(QStringLiteral("To"), to) &&
            queue->setValue(QStringLiteral("Message"), line) && queue->update(&error)) {
            continue;
        }
        if (!queue) {
            error = data->lastError();
        } else {
            if (error.isEmpty())
                error = queue->lastError();
            queue->cancelUpdate();
        }
        failed << to;
    }
    // The refresh replaces the record set; queue is not used after it.
    RefreshQueue();
    if (failed.isEmpty())
        return true;
    // Not queued for anyone: OK with the same text tries again.
    if (failed.size() == recipients.size()) {
        LastTo.clear();
        LastText.clear();
    }
    // A message the user believes sent must not vanish without a word.
    tk::Platform::current().messageBox(
        tr("The message to %1 could not be queued:\n%2").arg(failed.join(QStringLiteral(", ")), error),
        tk::MessageIcon::Warning);
    return true;
}

void Message::SendButton_Click()
{
    if (!QueueMessage())
        return;
    // Back to the text, so that the next message is typed there and Enter means OK, not Send again.
    MessageText->setFocus();
}

void Message::OKButton_Click()
{
    if (QueueMessage())
        hide();
}

void Message::CancelButton_Click()
{
    MessageText->setText(QString());
    hide();
}

void Message::Form_QueryUnload(int& cancel, int unloadMode)
{
    (void)cancel;
    (void)unloadMode;
    SaveFormProperties(*this, PropertyTable, session().tipsShown());
    MessageData->data()->setDatabaseName(QString());
}
