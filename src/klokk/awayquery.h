#pragma once

#include "formprops/propertyform.h"

#include <QCoreApplication>
#include <QDateTime>

namespace tk {
class CommandButton;
class Label;
} // namespace tk

/** A moment as "16:03" today, "17:42 yesterday", or "2026.03.01 17:42" on an earlier day. */
QString MomentText(const QDateTime& moment, const QDateTime& now);

/**
 * "Away since 16:03, 5 min": when the time away began (with "yesterday" or its date when not today) and
 * how long it lasted until now.
 */
QString AwayText(const QDateTime& awayStart, const QDateTime& now);

/**
 * The away question, asked when the user is back after the set idle minutes while klokked in: keep the
 * time away, drop it and go on (klokk out at its start and in again now on the same job), or klokk out
 * at its start. It only collects the answer; the idle watch carries it out.
 */
class AwayQuery : public PropertyForm
{
    Q_DECLARE_TR_FUNCTIONS(AwayQuery)

public:
    enum class Answer { Keep, DropAndGoOn, KlokkOutAtStart };

    /** The question about the time away from awayStart until now, on job (a job entry). */
    AwayQuery(Session& session, const QDateTime& awayStart, const QDateTime& now, const QString& job);
    ~AwayQuery() override;

    tk::Label* AwayLabel;
    tk::Label* JobLabel;
    tk::CommandButton* KeepButton;
    tk::CommandButton* DropButton;
    tk::CommandButton* OutButton;

    /** What the user chose; Keep until a button is pressed, and when the window is closed otherwise. */
    Answer answer = Answer::Keep;

    void Form_Load() override;
    void Form_QueryUnload(int& cancel, int unloadMode) override;

    void KeepButton_Click();
    void DropButton_Click();
    void OutButton_Click();

private:
    QDateTime m_awayStart;
    QDateTime m_now;
    QString m_job;
};
