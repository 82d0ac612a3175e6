#pragma once

#include <QDateTime>
#include <QRect>
#include <QSize>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

namespace tk {

/** The icon a message box shows. */
enum class MessageIcon { None, Information, Warning, Critical, Question };

/**
 * What the program asks of the machine and of the user outside its own windows.
 * The real program installs the default; tests install a subclass that scripts it.
 */
class Platform
{
public:
    virtual ~Platform();

    virtual QDateTime now() const;                         ///< local date and time
    virtual QString loginName() const;                     ///< the effective user's login name
    virtual bool isNetworkPath(const QString& path) const; ///< the file system holding path is a network one
    virtual QSize screenSizeTwips() const;
    /** The part of the screen windows may take (without panels and docks), in twips. */
    virtual QRect availableScreenTwips() const;
    virtual QString executableName() const; ///< the running program file's name, without directory
    /** The locale that names the user's language: the first of LC_ALL, LC_MESSAGES and LANG that is set. */
    virtual QString messagesLocale() const;
    /**
     * Milliseconds since the user's last keyboard or mouse input, a locked screen counting as idle from
     * the lock; nullopt where the desktop does not tell (defined in idletime.cpp).
     */
    virtual std::optional<qint64> idleMilliseconds();

    /** A message box with an OK button. */
    virtual void messageBox(const QString& text, MessageIcon icon = MessageIcon::None);
    /** A question with Yes and No; true for Yes. */
    virtual bool askYesNo(const QString& text);
    /** Asks for a file name to save to; empty when the user cancels. */
    virtual QString askSaveFileName(const QString& title, const QString& filter, const QString& proposed);

    static Platform& current();
    /** Replaces the platform; returns the previous one. */
    static std::unique_ptr<Platform> install(std::unique_ptr<Platform> platform);

    /** The program's title on message boxes. */
    static QString programTitle();
};

/**
 * The platform while the program ends with no one to answer (a termination request, a logout): a message
 * goes to the standard error stream, a question is answered No, no file name is asked for; all else is
 * the wrapped platform's.
 */
class UnattendedPlatform : public Platform
{
public:
    explicit UnattendedPlatform(std::unique_ptr<Platform> inner) : m_inner(std::move(inner)) {}

    QDateTime now() const override { return m_inner->now(); }
    QString loginName() const override { return m_inner->loginName(); }
    bool isNetworkPath(const QString& path) const override { return m_inner->isNetworkPath(path); }
    QSize screenSizeTwips() const override { return m_inner->screenSizeTwips(); }
    QString executableName() const override { return m_inner->executableName(); }
    QString messagesLocale() const override { return m_inner->messagesLocale(); }
    std::optional<qint64> idleMilliseconds() override { return m_inner->idleMilliseconds(); }
    void messageBox(const QString& text, MessageIcon icon = MessageIcon::None) override;
    bool askYesNo(const QString& text) override;
    QString askSaveFileName(const QString& title, const QString& filter, const QString& proposed) override;

private:
    std::unique_ptr<Platform> m_inner;
};

/** Whether a file system type of the mount table is a network one (nfs, cifs, fuse.sshfs, ...). */
bool isNetworkFileSystemType(const QString& type);
/** The type of the file system holding path, from /proc/self/mountinfo (longest mount point). */
QString fileSystemTypeOf(const QString& path, const QString& mountInfoText);

/** Lets pending window events run. */
void doEvents();

/**
 * Calls handler on the window thread, from its event loop, when the system asks the program to end:
 * with UnloadMode::TaskManager for a termination request (SIGTERM), UnloadMode::AppWindows for the end
 * of the session (SIGHUP at a logout). A second call replaces the handler.
 */
void watchEndRequests(std::function<void(int unloadMode)> handler);

} // namespace tk
