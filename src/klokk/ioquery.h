#pragma once

#include "formprops/propertyform.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QVector>

namespace tk {
class CommandButton;
class Label;
class OptionButton;
class TextBox;
} // namespace tk

class KlokkRecords;
class KlokkOutActions;

/**
 * The exit question, asked when an open klokk record is met at start or at closing: remain klokked in,
 * klokk out at the time in the box (written at load), or klokk out now. The choice is carried out as
 * the dialog closes.
 */
class IOQuery : public PropertyForm
{
    Q_DECLARE_TR_FUNCTIONS(IOQuery)

public:
    /** The question about the open record of records; the choice is carried out through main. */
    IOQuery(KlokkOutActions& main, KlokkRecords& records);
    ~IOQuery() override;

    QVector<tk::OptionButton*> Options; ///< members 1 to 3; member 0 is unused
    QVector<tk::TextBox*> Texts;
    QVector<tk::CommandButton*> Commands;
    QVector<tk::Label*> Labels;
    /** Says where a proposed klokk-out time comes from ("Last activity 17:42 yesterday"); empty otherwise. */
    tk::Label* ActivityLabel;

    bool FormReady = false;
    /** The klokk-out time the box starts with, when set before the load; otherwise the present time. */
    QDateTime KlokkOutProposal;
    /** The text of ActivityLabel, when set before the load. */
    QString ActivityNote;

    void Form_Load() override;
    void Form_Resize() override;
    /** Closed because the program must end (a termination request or a logout): nothing is chosen. */
    void Form_QueryUnload(int& cancel, int unloadMode) override;
    /** Carries out the choice; refuses to close while "Klokk out at:" holds a text that is not a time. */
    void Form_Unload(int& cancel) override;

    void Texts_Change(int index);
    void Options_Click(int index);
    void Commands_Click(int index);

private:
    void FitTimeBox();
    QDateTime OpenRecordKlokkInTime() const;

    KlokkOutActions& m_main;
    KlokkRecords& m_records;
    bool m_unanswered = false; ///< closed by the end of the program: the record stays as it is
};
