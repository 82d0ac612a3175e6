#include "formprops/formkeys.h"

#include "startup/globals.h"

bool HandleFormKey(tk::Form& form, db::Recordset* PropertyTable, int& KeyCode, int Shift)
{
    (void)form;
    (void)PropertyTable;
    (void)KeyCode;
    (void)Shift;
    return false;
}

void HandleFormMouseDown(tk::Form& form, int Button, int Shift, double X, double Y)
{
    (void)form;
    (void)Button;
    (void)Shift;
    (void)X;
    (void)Y;
}

void DragForm(tk::Form& form, int Button, int Shift, double X, double Y)
{
    (void)form;
    (void)Button;
    (void)Shift;
    (void)X;
    (void)Y;
}

void EndEditMode(tk::Form& form)
{
    (void)form;
    EditMode = false;
}
