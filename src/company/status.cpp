#include "company/status.h"

#include "core/session.h"
#include "formprops/formproperties.h"
#include "formprops/grownextent.h"
#include "startup/globals.h"
#include "storage/database.h"
#include "storage/recordset.h"
#include "toolkit/commandbutton.h"
#include "toolkit/simplecombo.h"

namespace {

const QString kStatusField = QStringLiteral("Status");

} // namespace

Status::Status(Session& session) : PropertyForm(session, QStringLiteral("Status"))
{
    setCaption(QStringLiteral("Status"));
    setControlBox(false);
    // Sizable, so that a longer list of saved texts can be seen: the box follows the window.
    setSizable(true);
    setKeyPreview(true);
    // The system places the window; only its size is designed.
    setWidth(3615);
    setHeight(2550);

    SendButton = add<tk::CommandButton>(QStringLiteral("SendButton"));
    SendButton->move(180, 120, 915, 435);
    SendButton->setCaption(QStringLiteral("&OK"));
    SendButton->setDefault(true);

    SaveButton = add<tk::CommandButton>(QStringLiteral("SaveButton"));
    SaveButton->move(180, 660, 915, 435);
    SaveButton->setCaption(QStringLiteral("&Save"));
    SaveButton->setToolTipText(QStringLiteral("Save a frequently used text"));

    CancelButton = add<tk::CommandButton>(QStringLiteral("CancelButton"));
    CancelButton->move(180, 1200, 915, 435);
    CancelButton->setCaption(QStringLiteral("&Cancel"));

    StatusCombo = add<tk::SimpleCombo>(QStringLiteral("StatusCombo"));
    StatusCombo->move(1200, 120, 2292, 2325);

    SendButton->onClick = [this] { SendButton_Click(); };
    SaveButton->onClick = [this] { SaveButton_Click(); };
    CancelButton->onClick = [this] { CancelButton_Click(); };
}

Status::~Status() = default;

void Status::Form_Load()
{
    LoadFormProperties(*this, PropertyTable, session().tipsShown());
    StatusChanged = false;
    StatusCombo->clear();
    if (!LocalDb)
        return;
    SavedTexts = LocalDb->openTable(QStringLiteral("PersonalStatus"));
    if (!SavedTexts || !SavedTexts->setIndex(kStatusField))
        return; // no saved texts to offer; a typed text still works
    for (bool more = SavedTexts->moveFirst(); more && !SavedTexts->eof(); more = SavedTexts->moveNext()) {
        const std::optional<QVariant> text = SavedTexts->value(kStatusField);
        if (!text)
            break;
        StatusCombo->addItem(text->toString());
    }
}

void Status::Form_Activate()
{
    // The text is what the window is for: typing goes there at once, and Enter still means OK.
    StatusCombo->setFocus();
}

void Status::Form_Resize()
{
    if (const auto h = GrownGridExtent(height(), StatusCombo->top(), 500))
        StatusCombo->setHeight(*h);
    if (const auto w = GrownGridExtent(width(), StatusCombo->left(), 240))
        StatusCombo->setWidth(*w);
}

void Status::CloseSavedTexts()
{
    SavedTexts.reset();
}

void Status::SendButton_Click()
{
    CloseSavedTexts();
    StatusChanged = true;
    hide();
}

void Status::SaveButton_Click()
{
    const QString text = StatusCombo->text();
    if (!text.isEmpty() && SavedTexts) {
        if (!(SavedTexts->addNew() && SavedTexts->setValue(kStatusField, text) && SavedTexts->update()))
            SavedTexts->cancelUpdate(); // the text is still used now, only not kept for later
    }
    CloseSavedTexts();
    StatusChanged = true;
    hide();
}

void Status::CancelButton_Click()
{
    CloseSavedTexts();
    StatusChanged = false;
    hide();
}

void Status::Form_QueryUnload(int& cancel, int unloadMode)
{
    (void)cancel;
    (void)unloadMode;
    CloseSavedTexts();
    SaveFormProperties(*this, PropertyTable, session().tipsShown());
}
