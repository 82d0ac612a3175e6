#include "company/userform.h"

#include "company/settings.h"
#include "core/session.h"
#include "formprops/designtexts.h"
#include "formprops/formproperties.h"
#include "startup/globals.h"
#include "storage/recordset.h"
#include "toolkit/commandbutton.h"
#include "toolkit/platform.h"
#include "toolkit/textbox.h"

#include <algorithm>

User::User(Session& session) : PropertyForm(session, QStringLiteral("User"))
{
    setCaption(QStringLiteral("Klokk Your Initials, please"));
    setWidth(6420);
    setHeight(630);
    setControlBox(false);
    setKeyPreview(true);

    Command1 = add<tk::CommandButton>(QStringLiteral("Command1"));
    Command1->move(120, 120, 612, 375);
    Command1->setCaption(QStringLiteral("&OK"));
    Command1->setDefault(true);

    UserName = add<tk::TextBox>(QStringLiteral("UserName"));
    UserName->move(960, 120, 1515, 372);

    FullName = add<tk::TextBox>(QStringLiteral("FullName"));
    FullName->move(2640, 120, 3615, 372);
    FullName->setEnabled(false);

    Command1->onClick = [this] { Command1_Click(); };
}

User::~User() = default;

void User::Form_Load()
{
    // Start-up may ask for initials before the local database is open: the window then shows its shipped
    // texts, and its table is made once the database is open (StoreInitialsWindow).
    if (LocalDb)
        LoadFormProperties(*this, PropertyTable, session().tipsShown());
    else
        ApplyShippedTexts(*this, session().tipsShown());
    HoldControls();
}

void User::Form_Resize()
{
    HoldControls();
}

// The designed outer height leaves no room for a title bar: the client area grows to hold the controls
// with the margin above them below them too, whatever frame the window manager gives.
void User::HoldControls()
{
    double right = 0;
    double bottom = 0;
    double margin = -1;
    for (int i = 0; i < controlCount(); ++i) {
        const tk::Control* c = control(i);
        if (!c || !c->visible())
            continue;
        right = std::max(right, c->left() + c->width());
        bottom = std::max(bottom, c->top() + c->height());
        margin = margin < 0 ? std::min(c->left(), c->top()) : std::min({margin, c->left(), c->top()});
    }
    margin = std::max(margin, 0.0);
    const double missingHeight = bottom + margin - scaleHeight();
    const double missingWidth = right + margin - scaleWidth();
    // A pixel's rounding is no reason to resize.
    if (missingHeight > 15)
        setHeight(height() + missingHeight);
    if (missingWidth > 15)
        setWidth(width() + missingWidth);
}

// The window opens with its typing place in the initials box, not on the button before it.
void User::Form_Activate()
{
    UserName->setFocus();
}

void User::Form_GotFocus()
{
    UserName->setFocus();
}

void User::Form_QueryUnload(int& cancel, int unloadMode)
{
    (void)cancel;
    (void)unloadMode;
    if (PropertyTable)
        SaveFormProperties(*this, PropertyTable, session().tipsShown());
}

void User::Command1_Click()
{
    const QString typed = UserName->text();
    QString problem = InitialsProblem(typed);
    if (problem.isEmpty() && InitialsTakenByAnother(typed, LoginName()))
        problem = InitialsClashText(NormalInitials(typed));
    if (problem.isEmpty()) {
        hide();
        return;
    }
    // Blanks only simply leave the window waiting; anything else is told why it is refused.
    if (!NormalInitials(typed).isEmpty())
        tk::Platform::current().messageBox(problem, tk::MessageIcon::Warning);
    UserName->setFocus();
    UserName->selectAll();
}
