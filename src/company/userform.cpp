#include "company/userform.h"

#include "company/settings.h"
#include "formprops/formproperties.h"
#include "startup/globals.h"
#include "storage/recordset.h"
#include "toolkit/commandbutton.h"
#include "toolkit/platform.h"
#include "toolkit/textbox.h"

User::User() : PropertyForm(QStringLiteral("User"))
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
    // Start-up may ask for initials before the local database is open; the window then opens as designed.
    if (LocalDb)
        LoadFormProperties(*this, PropertyTable);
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
        SaveFormProperties(*this, PropertyTable);
}

void User::Command1_Click()
{
    const QString typed = UserName->text();
    const QString problem = InitialsProblem(typed);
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
