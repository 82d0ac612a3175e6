#pragma once

#include "core/klokksettings.h"

#include <QString>
#include <QStringList>

class AdminForm;

/**
 * Readies the idle minutes setting once the settings window has loaded: the window grows to show it if
 * its stored size predates it, and where the desktop's idle time cannot be read it is greyed out with
 * a tip that says why. The tips it replaces go into tipsAsLoaded.
 */
void ShowIdleSetting(AdminForm& admin, QStringList& tipsAsLoaded);

/** Gives the idle setting its loaded tips back, so that the window stores those and not the explanation. */
void RestoreIdleSettingTips(AdminForm& admin, const QStringList& tipsAsLoaded);

/** The tip of the greyed-out idle setting. */
QString IdleUnavailableTip();
