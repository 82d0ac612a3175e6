/*
 * Routes a window's key, press and move events to the handling shared by such windows.
 */
#include "formprops/propertyform.h"

#include "formprops/formkeys.h"
#include "storage/recordset.h"

PropertyForm::PropertyForm(Session& session, const QString& name) : tk::Form(name), m_session(&session) {}

// Defined here because deleting PropertyTable needs the complete db::Recordset, which the header
// only declares.
PropertyForm::~PropertyForm() = default;

void PropertyForm::Form_KeyDown(int& keyCode, int shift)
{
    HandleFormKey(*this, PropertyTable.get(), keyCode, shift);
}

void PropertyForm::Form_MouseDown(int button, int shift, double x, double y)
{
    HandleFormMouseDown(*this, button, shift, x, y);
}

void PropertyForm::Form_MouseMove(int button, int shift, double x, double y)
{
    DragForm(*this, button, shift, x, y);
}
