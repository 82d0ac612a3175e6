#pragma once

#include "formprops/propertyform.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QString>
#include <QStringList>

class Session;

namespace tk {
class ComboBox;
class CommandButton;
class DataWidget;
class DBGrid;
class Label;
class TextBox;
} // namespace tk

/** The longest message line a queued message keeps: time stamp, " - " and text. */
constexpr int kMessageLineLength = 90;

/** The queued form of a message: "ddd hh:nn" of the moment (the system language's weekday), " - ", the text;
 * cut to 90 characters. */
QString MessageLine(const QDateTime& moment, const QString& text);

/** The recipient a typed text names: trimmed and upper-cased; "USER" (the grid's header) means "ALL". */
QString MessageRecipient(const QString& typed);

/** What the user is told when a message would reach nobody: typed names no one else, or all is nobody. */
QString NoRecipientText(const QString& typed, bool all);

/**
 * text as the board shows it: without the characters that change the direction of the text around them
 * (embeddings, overrides, isolates and marks), so that a name or message cannot show reversed.
 */
QString WithoutBidiControls(const QString& text);

/** The users (of users, upper-cased initials) a message to recipient goes to, each once; never me. */
QStringList MessageRecipients(const QString& recipient, const QStringList& users, const QString& me);

/**
 * The message window "Message To": a recipient and a line of text, queued into the local MessageBuffer
 * (one row per recipient) for the board's poll to deliver; the grid shows what is still queued.
 */
class Message : public PropertyForm
{
    Q_DECLARE_TR_FUNCTIONS(Message)

public:
    explicit Message(Session& session);
    ~Message() override;

    tk::Label* ToLabel;
    tk::CommandButton* SendButton;
    tk::CommandButton* OKButton;
    tk::CommandButton* CancelButton;
    tk::ComboBox* MessageTo;
    tk::TextBox* MessageText;
    tk::DBGrid* MessageGrid;
    tk::DataWidget* MessageData;

    QString LastTo;   ///< the recipient of the last message queued here, "ALL" for everyone
    QString LastText; ///< the trimmed text of that message

    /** Empties the recipient list and offers "All" and the given users. */
    void FillRecipients(const QStringList& users);
    /** Shows the queue afresh (after the poll delivered some of it). */
    void RefreshQueue();

    void Form_Load() override;
    void Form_Activate() override;
    void Form_Resize() override;
    /** The window manager's close button does what Cancel does. */
    void managerClosePressed() override { CancelButton_Click(); }
    void Form_GotFocus() override;
    void Form_QueryUnload(int& cancel, int unloadMode) override;

    void SendButton_Click();
    void OKButton_Click();
    void CancelButton_Click();

private:
    /** Queues the text unless it was just queued; false when it names no recipient (the user was told). */
    bool QueueMessage();
};
