#pragma once

#include "toolkit/form.h"

#include <QRectF>
#include <QVector>

namespace tk {
class CommandButton;
class Control;
class Label;
class Line;
class TextBox;
} // namespace tk

/**
 * The layout editor of the edit mode: a borderless pink overlay that stands in for the control under
 * a press, with the control's place, size, font and caption. Dragging its edges resizes it, dragging
 * its inside moves it, both inside the edited window's client area; Tab applies caption, place and
 * size to the control, Esc drops them and ends the edit mode.
 */
class GenEdit : public tk::Form
{
public:
    GenEdit();
    ~GenEdit() override;

    // Set by the opener before Open().
    bool EditInit = false;        ///< the next set-up looks for the control under the press
    tk::Form* EditForm = nullptr; ///< the window being edited
    double EditX = 0;             ///< the press, in twips of EditForm's client area
    double EditY = 0;
    /** The control chosen under the press; nullptr when there was none. */
    tk::Control* EditControl = nullptr;

    QVector<tk::TextBox*> EditText; ///< left-aligned, right-aligned, centred, centred with a border
    tk::Label* EditLabel;
    tk::CommandButton* EditCommand;
    tk::Line* EditLine;

    /** Runs the set-up; when a control was chosen, shows the editor modally until Tab or Esc. */
    void Open();

    void Form_Load() override;
    void Form_Activate() override;
    void Form_Paint() override;
    void Form_Resize() override;
    void Form_KeyDown(int& keyCode, int shift) override;

    void OverlayMouseDown(int button, double x, double y);
    void OverlayMouseMove(int button, double x, double y);
    void OverlayMouseUp();
    /** Moves the editor by dx, dy inside the client area; false when a direction was refused. */
    bool MoveOverlay(double dx, double dy);
    /** Resizes the editor; a value not above 120 twips, or one reaching the client area's edge, is refused.
     */
    void SizeOverlay(double width, double height);
    /** Tab (commit) writes the overlay back to the control; Esc drops it and turns edit mode off. */
    void FinishEdit(bool commit);

    /** The overlay standing in for EditControl. */
    tk::Control* EditOverlay = nullptr;
    /** The edited window's client area on the screen, in twips. */
    QRectF clientArea() const { return m_client; }
    /** The editor's place and size on the screen, in twips. */
    QRectF editorRect() const { return QRectF(m_left, m_top, m_width, m_height); }

private:
    void SetUp();
    void applyPlace();
    void setPointer(int pointer);

    int EditIndex = -1;
    int GrabMode = 0; ///< 0 none, 1 right edge, 2 bottom edge, 3 left edge, 4 top edge, 5 move
    double GrabX = 0;
    double GrabY = 0;
    double FarMargin = 80;
    double NearMargin = 80;
    bool LineFlag = false;
    QRectF m_client;
    double m_left = 0, m_top = 0, m_width = 100, m_height = 100;
};
