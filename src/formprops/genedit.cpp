/*
 * Lays a small borderless window over one control of an edited form, so that the control can be
 * moved, sized and, where its kind allows, given a new caption. The caller sets EditForm, the
 * press point EditX and EditY, and EditInit before it calls Open; SetUp then picks the control,
 * hides it and fits one overlay in its place. The overlay's mouse handlers change m_left, m_top,
 * m_width and m_height through MoveOverlay and SizeOverlay, and applyPlace brings these to the
 * screen. Tab and Escape both end in FinishEdit, which writes the result to the control only for
 * Tab.
 */
#include "formprops/genedit.h"

#include "formprops/editmode.h"
#include "startup/globals.h"
#include "toolkit/commandbutton.h"
#include "toolkit/control.h"
#include "toolkit/controlkinds.h"
#include "toolkit/keys.h"
#include "toolkit/label.h"
#include "toolkit/line.h"
#include "toolkit/textbox.h"
#include "toolkit/twips.h"

#include <QAbstractScrollArea>
#include <QFrame>
#include <QPlainTextEdit>
#include <QPoint>
#include <QWidget>

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

constexpr quint32 OverlayColor = 0xFF80FF; // pink
constexpr quint32 EditorColor = 0xE0E0E0;  // light grey
// Only the first four matches in collection order compete for the press; a smaller control after
// them is not considered.
constexpr int MaxHits = 4;
// In twips. A new width or height must be greater than this, so a 0 passed to SizeOverlay leaves
// that measure alone.
constexpr double MinimumSize = 120;
constexpr double EdgeMargin = 80;
constexpr double ButtonFarMargin = 120;
constexpr double LineStrip = 40;

/** The offsets of every frame around the control, so that its place is one on the window. */
QPointF containerOffset(const tk::Control& c)
{
    // A control's place is relative to its container, so the places of all levels add up: a
    // control at 100 in a frame at 500, itself in a frame at 200, lies at 800 on the window.
    QPointF offset;
    for (const tk::Control* up = c.container(); up; up = up->container())
        offset += QPointF(up->left(), up->top());
    return offset;
}

/** The control's box on the window's client area; a line's from its end points. */
QRectF boxOf(const tk::Control& c)
{
    QRectF box;
    // The end points may be stored in either order; without normalizing, a line drawn from right
    // to left would have its left beyond its right and no press could hit it.
    if (const auto* line = dynamic_cast<const tk::Line*>(&c))
        box = QRectF(QPointF(line->x1(), line->y1()), QPointF(line->x2(), line->y2())).normalized();
    else
        box = QRectF(c.left(), c.top(), c.width(), c.height());
    return box.translated(containerOffset(c));
}

void setVisible(tk::Control& c, bool visible)
{
    if (!c.setProp(QStringLiteral("Visible"), visible)) {
        // A kind without visibility stays as it is.
    }
}

void transfer(tk::Control& c, const QString& property, const QVariant& value)
{
    if (!c.setProp(property, value)) {
        // Skipped: the kind has no such property or refuses the value.
    }
}

/** Moves an edge at position by d, so that the span of size from it stays within low to high. */
bool moveWithin(double& position, double d, double size, double low, double high)
{
    // Only the limit ahead of the move counts, so a box already outside may come back in. A step
    // too far is refused whole, not shortened: at 900 with size 200 and high 1200, a step of 150
    // would end at 1250 and leaves the position at 900.
    if ((d > 0 && position + d + size > high) || (d < 0 && position + d < low))
        return false;
    position += d;
    return true;
}

int alignmentOf(const tk::Control& c)
{
    // A kind without the property reads as 0. The clamp matters because SetUp uses the result as
    // an index into EditText.
    return std::clamp(c.prop(QStringLiteral("Alignment")).toInt(), 0, 2);
}

} // namespace

GenEdit::GenEdit() : tk::Form(QStringLiteral("GenEdit"))
{
    // No border and no place in the task bar: it lies over the edited window as part of it. Without a
    // control box its size is the one set, however small (a line's strip is 40 twips high).
    setControlBox(false);
    widget()->setWindowFlags(Qt::Tool | Qt::FramelessWindowHint);
    setBackColor(EditorColor);
    setKeyPreview(true);
    move(0, 0, 4695, 4065);

    // The order is a contract with SetUp, which picks box 0, 1 or 2 by the control's alignment
    // number and box 3 for a framed face.
    const int alignments[] = {tk::Alignment::Left, tk::Alignment::Right, tk::Alignment::Center,
                              tk::Alignment::Center};
    for (int i = 0; i < 4; ++i) {
        auto* text = add<tk::TextBox>(QStringLiteral("EditText"), i);
        text->setMultiLine(true);
        text->move(0, 420 * i, 3435, 375);
        text->setAlignment(alignments[i]);
        QPlainTextEdit* edit = text->textEdit();
        edit->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        edit->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        // A caption breaks where Enter breaks it, as it will on the control.
        edit->setLineWrapMode(QPlainTextEdit::NoWrap);
        if (i < 3)
            edit->setFrameShape(QFrame::NoFrame);
        // Moves without a button show the grab zones.
        edit->setMouseTracking(true);
        // The text area's mouse events arrive at its viewport, so tracking on the edit widget
        // alone would not report moves without a button.
        edit->viewport()->setMouseTracking(true);
        text->setBackColor(OverlayColor);
        text->setVisible(false);
        text->onMouseDown = [this](int button, int, double x, double y) { OverlayMouseDown(button, x, y); };
        text->onMouseMove = [this](int button, int, double x, double y) { OverlayMouseMove(button, x, y); };
        text->onMouseUp = [this](int, int, double, double) { OverlayMouseUp(); };
        EditText << text;
    }

    EditLabel = add<tk::Label>(QStringLiteral("EditLabel"));
    EditLabel->move(0, 1680, 3915, 375);
    EditLabel->setCaption(QStringLiteral("EditLabel"));
    static_cast<QFrame*>(EditLabel->widget())->setFrameShape(QFrame::Box);
    EditLabel->widget()->setMouseTracking(true);
    EditLabel->setBackColor(OverlayColor);
    EditLabel->setVisible(false);
    EditLabel->onMouseDown = [this](int button, int, double x, double y) { OverlayMouseDown(button, x, y); };
    EditLabel->onMouseMove = [this](int button, int, double x, double y) { OverlayMouseMove(button, x, y); };
    EditLabel->onMouseUp = [this](int, int, double, double) { OverlayMouseUp(); };

    EditCommand = add<tk::CommandButton>(QStringLiteral("EditCommand"));
    EditCommand->move(0, 2160, 1635, 495);
    EditCommand->setCaption(QStringLiteral("EditCommand"));
    EditCommand->setEnabled(false);
    EditCommand->setBackColor(OverlayColor);
    EditCommand->setVisible(false);
    EditCommand->onMouseDown = [this](int button, int, double x, double y) {
        OverlayMouseDown(button, x, y);
    };
    EditCommand->onMouseMove = [this](int button, int, double x, double y) {
        OverlayMouseMove(button, x, y);
    };
    EditCommand->onMouseUp = [this](int, int, double, double) { OverlayMouseUp(); };

    EditLine = add<tk::Line>(QStringLiteral("EditLine"));
    EditLine->setPoints(60, 2760, 3900, 2760);
    EditLine->setVisible(false);
}

GenEdit::~GenEdit() = default;

// SetUp runs before the window is shown, so it appears at its final place. When no control was
// found both pointers are null and the call returns without showing anything.
void GenEdit::Open()
{
    if (EditInit)
        SetUp();
    if (EditControl && EditOverlay)
        showModal();
}

void GenEdit::Form_Load()
{
    GrabMode = 0;
    GrabX = 0;
    GrabY = 0;
}

// A caption is typed straight into its text box; for a label overlay the window itself takes the
// focus, so that Tab and Escape still arrive.
void GenEdit::Form_Activate()
{
    if (dynamic_cast<tk::TextBox*>(EditOverlay))
        EditOverlay->setFocus();
    else
        setFocus();
}

void GenEdit::Form_Paint()
{
    if (EditInit)
        SetUp();
}

void GenEdit::Form_Resize()
{
    if (EditOverlay)
        EditOverlay->move(0, 0, scaleWidth(), scaleHeight());
}

// Setting keyCode to 0 consumes the key; otherwise Tab would also go on to the caption's text box.
void GenEdit::Form_KeyDown(int& keyCode, int shift)
{
    (void)shift;
    switch (keyCode) {
    case tk::Vk::F1:
        keyCode = 0;
        break;
    case tk::Vk::Escape:
        keyCode = 0;
        FinishEdit(false);
        break;
    case tk::Vk::Tab:
        keyCode = 0;
        FinishEdit(true);
        break;
    default:
        break; // typed into the caption; Enter begins a new line
    }
}

void GenEdit::SetUp()
{
    // Cleared before any other work, so that a paint arriving meanwhile does not start the set-up
    // again through Form_Paint.
    EditInit = false;
    EditControl = nullptr;
    EditOverlay = nullptr;
    if (!EditForm)
        return;

    // A candidate: its position in the form's collection and its area in square twips. A 900 by
    // 300 label (270000) wins over the 3000 by 2000 frame (6000000) around it, and a level line,
    // with area 0, over both.
    struct Hit
    {
        int position;
        double area;
    };
    QVector<Hit> hits;
    for (int i = 0; i < EditForm->controlCount(); ++i) {
        const tk::Control& c = *EditForm->control(i);
        if (tk::ControlKinds::of(c).editorShows == tk::EditorShows::Nothing)
            continue;
        const QVariant visible = c.prop(QStringLiteral("Visible"));
        if (!visible.isValid() || !visible.toBool())
            continue;
        const QRectF box = boxOf(c);
        const bool under =
            box.left() <= EditX && EditX <= box.right() && box.top() <= EditY && EditY <= box.bottom();
        if (under && hits.size() < MaxHits)
            hits << Hit{i, std::abs(box.width() * box.height())};
    }
    if (hits.isEmpty()) {
        ToggleHiddenControls(*EditForm);
        hide();
        return;
    }
    // The smallest control under the press; of equal ones the earlier in the collection.
    double bound = std::numeric_limits<double>::infinity();
    for (const Hit& hit : hits) {
        if (hit.area < bound) {
            bound = hit.area;
            EditIndex = hit.position;
        }
    }
    EditControl = EditForm->control(EditIndex);
    // Hidden so that it does not show beside the overlay once that is moved or shrunk. FinishEdit
    // shows it again, so every way of ending the edit has to pass through there.
    setVisible(*EditControl, false);
    EditForm->refresh();

    // The editor is a window of its own, so the form's client area is kept in screen twips; m_left
    // and m_top are measured on the same scale, and m_client bounds every move.
    const QPoint origin = EditForm->widget()->mapToGlobal(QPoint(0, 0));
    m_client = QRectF(tk::pixelsToTwips(origin.x()), tk::pixelsToTwips(origin.y()), EditForm->scaleWidth(),
                      EditForm->scaleHeight());

    for (tk::TextBox* text : EditText)
        text->move(0, 0, text->width(), text->height());
    EditLabel->move(0, 0, EditLabel->width(), EditLabel->height());
    EditCommand->move(0, 0, EditCommand->width(), EditCommand->height());
    FarMargin = NearMargin = EdgeMargin;
    LineFlag = false;

    const tk::Control& c = *EditControl;
    const QString caption = c.prop(QStringLiteral("Caption")).toString();
    auto offer = [this](tk::TextBox* text, const QString& shown) {
        EditOverlay = text;
        text->setText(shown);
        transfer(*text, QStringLiteral("SelStart"), int(shown.size()));
    };
    auto show = [this](const QString& shown, int alignment) {
        EditOverlay = EditLabel;
        EditLabel->setCaption(shown);
        EditLabel->setAlignment(alignment);
    };
    const tk::ControlKind& kind = tk::ControlKinds::of(c);
    // A negative editorAlignment means that the kind fixes none, and the control's own alignment
    // is used.
    const int alignment = kind.editorAlignment >= 0 ? std::clamp(kind.editorAlignment, 0, 2) : alignmentOf(c);
    switch (kind.editorShows) {
    case tk::EditorShows::Caption:
        // The boxes 0 to 2 stand for the alignments; box 3 is a button's framed face.
        offer(EditText[kind.editorFramed ? 3 : alignment], caption);
        if (kind.editorFramed)
            FarMargin = ButtonFarMargin;
        break;
    case tk::EditorShows::Text:
        show(c.prop(QStringLiteral("Text")).toString(), alignment);
        break;
    case tk::EditorShows::Strip:
        show(QString(), tk::Alignment::Left);
        EditLabel->setHeight(0);
        LineFlag = true;
        break;
    // The search above skips kinds that show Nothing, so only Name gets here.
    case tk::EditorShows::Nothing:
    case tk::EditorShows::Name:
        show(c.name(), tk::Alignment::Center);
        break;
    }

    // The overlay takes the control's font, so that the text being typed has the size it will have
    // on the control.
    for (const char* font : {"FontName", "FontSize", "FontBold"}) {
        const QVariant value = c.prop(QLatin1String(font));
        if (value.isValid())
            transfer(*EditOverlay, QLatin1String(font), value);
    }

    const QRectF box = boxOf(c);
    m_left = m_client.left() + box.left();
    m_top = m_client.top() + box.top();
    if (LineFlag) {
        // A line less than 10 twips high counts as level and gets a strip 40 high along its
        // length. Any other gets one 40 wide and as high as its box: a slanting line of 600 by 400
        // shows as 40 by 400 at the box's left.
        const bool flat = box.height() < 10;
        m_width = flat ? box.width() : LineStrip;
        m_height = flat ? LineStrip : box.height();
    } else {
        m_width = c.width();
        m_height = c.height();
    }
    EditOverlay->setBackColor(OverlayColor);
    EditOverlay->setVisible(true);
    applyPlace();
}

// The four fields are the authority for the place; change them first and then call this, so that
// window and overlay stay the same size.
void GenEdit::applyPlace()
{
    move(m_left, m_top, m_width, m_height);
    if (EditOverlay)
        EditOverlay->move(0, 0, m_width, m_height);
}

void GenEdit::setPointer(int pointer)
{
    setMousePointer(pointer);
    if (!EditOverlay || !EditOverlay->widget())
        return;
    // The overlay's own pointer (a text cursor) would hide the window's.
    QWidget* w = EditOverlay->widget();
    // A text box shows the pointer of its viewport, so that is the widget to change.
    if (auto* area = qobject_cast<QAbstractScrollArea*>(w))
        w = area->viewport();
    if (pointer == 9)
        w->setCursor(Qt::SizeHorCursor);
    else if (pointer == 7)
        w->setCursor(Qt::SizeVerCursor);
    else
        w->unsetCursor();
}

// Fixes for the whole drag what is moved: 1 right edge, 2 bottom, 3 left, 4 top, 5 the whole box.
// The first match wins, so the lower right corner grabs the right edge. With a width of 1000 and a
// margin of 80, a press at 930 gives 1010 and takes the right edge.
void GenEdit::OverlayMouseDown(int button, double x, double y)
{
    if (button == 0)
        return;
    GrabX = x;
    GrabY = y;
    if (x + FarMargin > m_width)
        GrabMode = 1;
    else if (y + FarMargin > m_height)
        GrabMode = 2;
    else if (x - NearMargin < 0)
        GrabMode = 3;
    else if (y - NearMargin < 0)
        GrabMode = 4;
    else
        GrabMode = 5;
}

void GenEdit::OverlayMouseMove(int button, double x, double y)
{
    if (button == 0) {
        // The zones in the order of the grab: right, bottom, left, top.
        const bool rightEdge = x + FarMargin > m_width;
        const bool bottomEdge = y + FarMargin > m_height;
        int pointer = 0;
        if (rightEdge || (!bottomEdge && x < NearMargin))
            pointer = 9;
        else if (bottomEdge || y < NearMargin)
            pointer = 7;
        setPointer(pointer);
        return;
    }
    switch (GrabMode) {
    case 1:
        // The pointer's distance from the overlay's left edge is the new width itself.
        SizeOverlay(x, 0);
        break;
    case 2:
        SizeOverlay(0, y);
        break;
    case 3:
        // The left edge follows the pointer and the right edge stays.
        if (m_width - x > MinimumSize) {
            // With a width of 1000, grabbed at 10 and the pointer now at -40, dx is -50: the box
            // moves 50 to the left and grows to 1050. Sizing depends on the move being accepted,
            // or the right edge would shift instead.
            const double dx = x - GrabX;
            const double width = m_width;
            if (MoveOverlay(dx, 0))
                SizeOverlay(width - dx, 0);
        }
        break;
    case 4:
        if (m_height - y > MinimumSize) {
            const double dy = y - GrabY;
            const double height = m_height;
            if (MoveOverlay(0, dy))
                SizeOverlay(0, height - dy);
        }
        break;
    case 5:
        // x and y are relative to the overlay, which follows the pointer, so GrabX and GrabY stay
        // fixed during the drag. Grabbed at 50 with the pointer at 70, the box moves 20 and the
        // pointer is at 50 in it again.
        MoveOverlay(x - GrabX, y - GrabY);
        break;
    default:
        break;
    }
}

void GenEdit::OverlayMouseUp()
{
    GrabMode = 0;
    GrabX = 0;
    GrabY = 0;
}

// Each direction is judged by itself, so a box stopped at one side still slides along it; the
// result is true only when both steps were accepted.
bool GenEdit::MoveOverlay(double dx, double dy)
{
    const bool acrossAccepted = moveWithin(m_left, dx, m_width, m_client.left(), m_client.right());
    const bool downAccepted = moveWithin(m_top, dy, m_height, m_client.top(), m_client.bottom());
    applyPlace();
    return acrossAccepted && downAccepted;
}

void GenEdit::SizeOverlay(double width, double height)
{
    if (width > MinimumSize && m_left + width < m_client.right())
        m_width = width;
    if (height > MinimumSize && m_top + height < m_client.bottom())
        m_height = height;
    applyPlace();
}

void GenEdit::FinishEdit(bool commit)
{
    if (EditControl)
        setVisible(*EditControl, true);
    if (!commit) {
        // Escape ends the edit mode as well as this edit; Tab leaves EditMode set.
        EditMode = false;
        hide();
        return;
    }
    if (EditControl) {
        tk::Control& c = *EditControl;
        auto* captionBox = dynamic_cast<tk::TextBox*>(EditOverlay);
        if (tk::ControlKinds::of(c).editorShows == tk::EditorShows::Caption && captionBox) {
            QString caption = captionBox->text();
            caption.replace(QLatin1String("\r\n"), QLatin1String("\n"));
            // Only a caption the user changed is his; one taken over unchanged may be the program's.
            if (caption != c.prop(QStringLiteral("Caption")).toString()) {
                transfer(c, QStringLiteral("Caption"), caption);
                // This mark makes a later save store the caption in the current language's column;
                // without it the caption would only fill a newly added row.
                if (EditForm)
                    EditForm->storeCaptionOnClose(c.rowName());
            }
        }
        // A line keeps its end points: the strip only shows where it is.
        if (!LineFlag) {
            const QPointF offset = containerOffset(c);
            // Undoes the sums of SetUp. With the client area at 3000 and a frame at 500, a control
            // at 200 started at 3700; dragged to 3800 it gets 3800 - 3000 - 500 = 300.
            transfer(c, QStringLiteral("Left"), m_left - m_client.left() - offset.x());
            transfer(c, QStringLiteral("Top"), m_top - m_client.top() - offset.y());
            transfer(c, QStringLiteral("Width"), m_width);
            transfer(c, QStringLiteral("Height"), m_height);
        }
    }
    // Hiding the window ends the modal showing, and Open returns to its caller.
    hide();
}
