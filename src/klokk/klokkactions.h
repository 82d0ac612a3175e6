#pragma once

class QDateTime;
class Session;

/** What the exit question asks of the main window: the session it shows, and the klokk-out. */
class KlokkOutActions
{
public:
    /** The run the window shows. */
    virtual Session& session() const = 0;
    /** Shows the klokked-in look again (the record stays open). */
    virtual void KlokkInLook() = 0;
    /** Klokks out at time; false, with the user told, when the record could not be closed. */
    virtual bool KlokkOutAt(const QDateTime& time) = 0;

protected:
    ~KlokkOutActions() = default;
};
