#pragma once

#include "company/presenceboard.h"
#include "formprops/propertyform.h"
#include "klokk/klokkactions.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QHash>
#include <QIcon>
#include <QString>
#include <QVector>

#include <memory>
#include <optional>

class Session;

namespace tk {
class ComboBox;
class CommandButton;
class Control;
class DataWidget;
class DBGrid;
class FlexGrid;
class ListBox;
class TextBox;
class Timer;
} // namespace tk

namespace db {
class Recordset;
} // namespace db

class AdminForm;
class CompanyJobList;
class IdleWatch;
class KlokkRecords;
class KlokkTray;
class Message;
class Notes;

/**
 * The main window: the klokk button, the three job lists and the search box, the grid of the recent
 * klokk records, the buttons to the other windows and the presence board. Closing it ends the program.
 */
class KlokkWin : public PropertyForm, public KlokkOutActions
{
    Q_DECLARE_TR_FUNCTIONS(KlokkWin)

public:
    explicit KlokkWin(Session& session);
    ~KlokkWin() override;

    /** The run this window shows. */
    Session& session() const override { return PropertyForm::session(); }

    tk::TextBox* TextUtil;
    tk::ListBox* JobCombo;
    tk::ComboBox* PersonalCombo;
    tk::ComboBox* MRUCombo;
    tk::CommandButton* InOutButton;
    tk::CommandButton* SummaryButton;
    tk::CommandButton* NotesButton;
    tk::CommandButton* AdmButton;
    tk::DBGrid* KlokkGrid;
    tk::DataWidget* KlokkList;
    tk::FlexGrid* UserGrid;
    tk::Timer* RefreshTimer;
    tk::Timer* BlinkTimer;

    /** The settings window, loaded by the window's load and unloaded when it closes. */
    std::unique_ptr<AdminForm> Admin;
    /** The notes window, loaded when first shown and kept until the window closes. */
    std::unique_ptr<Notes> NotesWindow;
    /** The message window, loaded by the window's load (its data control holds the outgoing queue). */
    std::unique_ptr<Message> MessageWindow;
    /** The icon in the desktop's tray, made by the window's load. */
    std::unique_ptr<KlokkTray> Tray;
    /** Asks what to do with the time away once the user is back after the set idle minutes. */
    std::unique_ptr<IdleWatch> AwayWatch;

    QString SearchText;    ///< the company list's filter
    int KnownJobCount = 0; ///< company jobs when the company list was last filled
    QString PersonalTextOnFocus;
    QString MRUTextOnFocus;
    QString IconName;            ///< "In", "Out" or "Alert"
    qint32 PollInterval = 15000; ///< the board's poll interval in milliseconds
    bool NewMessage = false;     ///< the last poll saw a message on show

    // Klokk state and records.
    /** Klokks in on the job the text names; addToPersonal also puts the job into the personal list. */
    void KlokkIn(const QString& job, bool addToPersonal);
    /** Klokks out now; false when the record could not be closed (the user was told, and is still in). */
    bool KlokkOut();
    /**
     * Closes the newest record at the given time and shows the klokked-out state; false when the record
     * could not be closed: the user was told and stays klokked in.
     */
    bool KlokkOutAt(const QDateTime& time) override;
    /** Puts the current job into the personal list's text. */
    void ShowCurrentJob();
    /** The klokk records the window shows and writes. */
    KlokkRecords& Records() { return *m_records; }
    const KlokkRecords& Records() const { return *m_records; }
    /** Shows the klokked-in state; writes no record. */
    void KlokkInLook() override;
    /** Shows the klokked-out state; writes no record. */
    void KlokkOutLook();

    // Job lists.
    void FillPersonalCombo();
    /** Rebuilds the recent-jobs list from the records and takes the current job from the newest. */
    void FillMRUCombo();
    /** Klokks in on the recent job at position, as choosing it in the recent-jobs list does. */
    void ChooseRecentJob(int position);
    /**
     * The window's idle watch: while klokked in after start-up it keeps the last input in the local
     * database (LastActivity), and with the idle minutes of the settings above 0 the away question asks
     * about the time away and its answer is carried out.
     */
    std::unique_ptr<IdleWatch> MakeAwayWatch();
    /** Selects the current job in the recent-jobs list, or rebuilds the list when it is not there. */
    void CheckMRUCombo();
    /** Refills the company list with the company jobs that pass SearchText. */
    void FillJobCombo();
    /**
     * True when the typed job is in the table already; otherwise adds it to the table and to the list,
     * makes it the list's text and returns false.
     */
    bool Check_Job(const QString& text, db::Recordset& table, tk::Control& list);

    // The presence and message board.
    void Set_In();
    void Set_Out();
    void Set_OFF();
    /** In the shared state, polls at once with the poll timer held off meanwhile. */
    void Refresh_Enterprise();
    /** Refills the company job list and the presence grid from the open company database. */
    void Enterprise_Init();
    /** Lets the user set the status text of user (initials) in the Status window and writes it. */
    void SetUserStatus(const QString& user);
    /** Shows the Message window addressed to to ("All" for everyone), with an empty text. */
    void ComposeMessage(const QString& to);
    void RefreshTimer_Timer();
    void BlinkTimer_Timer();
    /** False while polls cannot read the company database; the board's header then says so. */
    bool BoardIsCurrent() const;
    void UserGrid_Click();

    // Event handlers.
    void Form_Load() override;
    void Form_Resize() override;
    void Form_Paint() override;
    void Form_KeyDown(int& keyCode, int shift) override;
    void Form_KeyPress(int& keyAscii) override;
    /**
     * Closes the window: the exit question when klokked in (not when the system ends the program), every
     * other window unloaded, the user marked off, the properties stored, the databases closed.
     */
    void Form_QueryUnload(int& cancel, int unloadMode) override;
    /**
     * The system asks the program to end (unloadMode AppWindows or TaskManager): the closing runs without
     * a question, also over a window shown modally, whose caller is then not returned to.
     */
    void EndWithoutQuestions(int unloadMode);

    void InOutButton_Click();
    void SummaryButton_Click();
    void NotesButton_Click();
    void AdmButton_Click();
    void JobCombo_Click();
    void JobCombo_LostFocus();
    void PersonalCombo_Click();
    void PersonalCombo_GotFocus();
    void PersonalCombo_LostFocus();
    void MRUCombo_Click();
    void MRUCombo_GotFocus();
    void MRUCombo_LostFocus();
    void TextUtil_Change();
    void TextUtil_GotFocus();
    void TextUtil_LostFocus();
    void TextUtil_KeyDown(int& keyCode, int shift);
    void TextUtil_DblClick();

private:
    void ShowKlokkIcon();
    /** The icon "In", "Out" or "Alert": read once from its file, kept for when the folder cannot be read. */
    QIcon KlokkIcon(const QString& name);
    void WireBoard();
    void WritePresence(Presence presence);
    void TellUnwrittenOff();
    void WriteComment(const QString& user, const QString& text);
    void GrowBoardArrays(int size);
    /** Forgets the messages on show, and shows none until the next poll finds them again. */
    void ForgetShownMessages();
    /** Notes the initials, as stored, of the user of a grid row. */
    void SetRowUser(int row, const QString& user);
    void ShowBoard(const BoardPoll& poll);
    /** Writes the user's klokk into their status text on the board as the settings ask. */
    void ShowOwnKlokk(BoardPoll& poll);
    void ShowBoardCurrent(bool current);
    void FollowCompanyJobs(int jobCount);
    void FollowUsers(const QVector<BoardUser>& users);
    void RefreshKlokkGrid();
    void HandleSearchBoxLeft();
    bool IsJobList(const tk::Control* control) const;

    bool m_searchBoxLeftPending = false;
    bool m_painted = false;
    bool m_klokkingIn = false;   ///< KlokkIn is storing its record
    bool m_fillingLists = false; ///< a list is filled or selected in code: its click is not the user's
    std::unique_ptr<CompanyJobList> m_companyJobs;
    PresenceBoard m_board;
    std::optional<Presence> m_unwrittenPresence; ///< a state write that failed, tried again by the poll
    QString m_presenceError;                     ///< why the last state write failed
    struct UnwrittenComment
    {
        QString user;
        QString text;
    };
    std::optional<UnwrittenComment> m_unwrittenComment; ///< a status text that could not be written yet
    std::unique_ptr<KlokkRecords> m_records;
    QDateTime m_boardStaleSince;   ///< when polls began to fail; invalid while the board is current
    QHash<QString, QIcon> m_icons; ///< by name, each as first read
    QStringList m_rowUsers;        ///< by grid row, the initials as stored in Users
    QVector<bool> m_msgShown;      ///< by grid row, whether the row shows a message
};
