#pragma once

#include "toolkit/form.h"

#include <memory>

class Session;
namespace db {
class Recordset;
} // namespace db

/**
 * A program window that keeps its state in a property table and passes its background key and mouse
 * events to the handling every window shares (HandleFormKey, HandleFormMouseDown, DragForm).
 */
class PropertyForm : public tk::Form
{
public:
    PropertyForm(Session& session, const QString& name);
    ~PropertyForm() override;

    /** The run of the program this window shows. */
    Session& session() const { return *m_session; }
    /** Shows another run: the one help window serves whichever window asks for it. */
    void setSession(Session& session) { m_session = &session; }

    /** The window's property table, open from its load to its closing. */
    std::unique_ptr<db::Recordset> PropertyTable;

    void Form_KeyDown(int& keyCode, int shift) override;
    void Form_MouseDown(int button, int shift, double x, double y) override;
    void Form_MouseMove(int button, int shift, double x, double y) override;

private:
    Session* m_session;
};
