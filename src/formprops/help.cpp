#include "formprops/help.h"

#include "core/session.h"
#include "formprops/formproperties.h"
#include "startup/globals.h"
#include "startup/module1.h"
#include "storage/database.h"
#include "storage/recordset.h"
#include "toolkit/control.h"
#include "toolkit/platform.h"
#include "toolkit/printer.h"
#include "toolkit/textbox.h"
#include "toolkit/twips.h"

#include <QApplication>
#include <QCoreApplication>
#include <QWidget>

#include <algorithm>
#include <memory>

namespace {

// The text box keeps these margins to the window's outer edges, whatever its size.
constexpr double WidthMargin = 260;
constexpr double HeightMargin = 545;

std::unique_ptr<Help>& helpSlot()
{
    static std::unique_ptr<Help> help;
    return help;
}

// Windows must go before the application does; the application calls this first in its closing.
void destroyHelpWindow()
{
    helpSlot().reset();
}

} // namespace

Help::Help(Session& session) : PropertyForm(session, QStringLiteral("Help"))
{
    setCaption(QStringLiteral("Help"));
    setKeyPreview(true);
    widget()->setFont(tk::makeFont(QStringLiteral("MS Sans Serif"), 12));
    move(60, 345, 4755, 3270);

    HelpText = add<tk::TextBox>(QStringLiteral("HelpText"));
    HelpText->setMultiLine(true);
    HelpText->setVerticalScrollBar(true);
    HelpText->move(60, 60, 4635, 3135);
    HelpText->setProp(QStringLiteral("FontSize"), 9.75);
}

Help::~Help() = default;

void Help::Form_Load()
{
    m_firstUse = LocalDb && LocalDb->isOpen() && !LocalDb->tableExists(name());
    setIcon(tk::loadIcon(AppFile(QStringLiteral("In.ico"))));
    LoadFormProperties(*this, PropertyTable, session().tipsShown());
}

void Help::Form_Resize()
{
    HelpText->setWidth(std::max(0.0, width() - WidthMargin));
    HelpText->setHeight(std::max(0.0, height() - HeightMargin));
}

void Help::Form_QueryUnload(int& cancel, int unloadMode)
{
    (void)cancel;
    (void)unloadMode;
    SaveFormProperties(*this, PropertyTable, session().tipsShown());
}

void Help::Form_MouseMove(int button, int shift, double x, double y)
{
    (void)button;
    (void)shift;
    (void)x;
    (void)y;
}

void Help::PlaceBeside(const tk::Form& caller)
{
    const QSize screen = tk::Platform::current().screenSizeTwips();
    double left = caller.left() + caller.width();
    if (left + width() > screen.width())
        left = caller.left() - width();
    if (left < 0)
        left = std::max(0.0, screen.width() - width());
    setLeft(left);
    setTop(std::max(0.0, caller.top()));
}

Help* HelpWindow()
{
    return helpSlot().get();
}

void ShowHelpText(PropertyForm& caller, const QString& text)
{
    std::unique_ptr<Help>& help = helpSlot();
    if (!help) {
        help = std::make_unique<Help>(caller.session());
        qAddPostRoutine(destroyHelpWindow);
    }
    // The one help window outlives a window that asked and shows the run of the one asking now.
    if (&caller != help.get())
        help->setSession(caller.session());
    QWidget* focus = QApplication::focusWidget();
    if (focus && focus->window() != caller.widget())
        focus = nullptr;
    const bool wasLoaded = help->isLoaded();
    help->load();
    if (!wasLoaded && help->firstUse())
        help->PlaceBeside(caller);
    // Beside the window that asked, which keeps the focus on the control that had it, and above it,
    // so that raising the caller never covers the text.
    if (&caller != help.get() && caller.widget()->isVisible())
        help->setToolWindowOf(&caller);
    help->show(false);
    help->HelpText->setText(text);
    // A platform that activates every window it shows gives the activation back.
    if (caller.widget()->isVisible())
        caller.widget()->activateWindow();
    if (focus && !focus->hasFocus())
        focus->setFocus(Qt::OtherFocusReason);
}
