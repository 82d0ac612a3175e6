#pragma once

#include <QDateTime>
#include <QRect>
#include <QSize>
#include <QString>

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

/** Whether a file system type of the mount table is a network one (nfs, cifs, fuse.sshfs, ...). */
bool isNetworkFileSystemType(const QString& type);
/** The type of the file system holding path, from /proc/self/mountinfo (longest mount point). */
QString fileSystemTypeOf(const QString& path, const QString& mountInfoText);

/** Lets pending window events run. */
void doEvents();

} // namespace tk
