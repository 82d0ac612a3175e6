/*
 * Fits the idle minutes setting into the settings window and disables it where the platform gives
 * no idle time. The caller's string list links showing and restoring: it holds two tips after a
 * replacement and is empty otherwise.
 */
#include "company/idlesetting.h"

#include "company/adminform.h"
#include "toolkit/checkbox.h"
#include "toolkit/label.h"
#include "toolkit/platform.h"
#include "toolkit/textbox.h"

#include <QCoreApplication>

#include <cmath>

namespace {

// Room below the setting for the window's frame and a margin, in twips.
constexpr double kRoomBelow = 480;

} // namespace

QString IdleUnavailableTip()
{
    return QCoreApplication::translate(
        "Settings", "This desktop does not tell programs how long it has seen no keyboard or mouse input, "
                    "so the time away cannot be noticed here.");
}

void ShowIdleSetting(AdminForm& admin, QStringList& tipsAsLoaded)
{
    // The settings below the window's first design must fit in, wherever a stored layout put them.
    for (const tk::Control* below :
         {static_cast<tk::Control*>(admin.IdleMinutes), static_cast<tk::Control*>(admin.BoardCheck)}) {
        // A control at 3000 twips and 300 high needs a window of 3780; the height is only ever
        // raised, so the lower visible control decides.
        const double needed = below->top() + below->height() + kRoomBelow;
        if (below->visible() && admin.height() < needed)
            admin.setHeight(needed);
    }

    tipsAsLoaded.clear();
    // Only the presence of a value counts: an idle time of 0 is still readable.
    const bool readable = tk::Platform::current().idleMilliseconds().has_value();
    admin.IdleMinutes->setEnabled(readable);
    admin.IdleLabel->setEnabled(readable);
    if (readable)
        return;
    // Taken before the tips are overwritten below, minutes box first and label second, the order
    // in which the restore reads them.
    tipsAsLoaded = {admin.IdleMinutes->toolTipText(), admin.IdleLabel->toolTipText()};
    admin.IdleMinutes->setToolTipText(IdleUnavailableTip());
    admin.IdleLabel->setToolTipText(IdleUnavailableTip());
}

void RestoreIdleSettingTips(AdminForm& admin, const QStringList& tipsAsLoaded)
{
    // An empty list means no tip was replaced, so the current ones stay.
    if (tipsAsLoaded.size() != 2)
        return;
    admin.IdleMinutes->setToolTipText(tipsAsLoaded[0]);
    admin.IdleLabel->setToolTipText(tipsAsLoaded[1]);
}
