#pragma once

#include <QString>
#include <QStringList>

#include <array>
#include <functional>

namespace tk {

class Control;
class Form;

/** What a window's table keeps of a control's caption between runs. */
enum class KeptCaption {
    None,         ///< nothing: the kind has no caption
    Plain,        ///< the caption text
    FormatString, ///< a grid's headers joined by "|", handed to the grid whole
    HeaderList,   ///< a grid's headers, each followed by "|", one per column
};

/** What a window's table keeps of a control's value between runs. */
enum class KeptValue {
    None,
    Text,      ///< the text as it is
    Check,     ///< a check box value 0, 1 or 2
    Flag,      ///< "True" or "False"
    Colour,    ///< a colour as its decimal &H00BBGGRR& number
    WidthList, ///< a grid's column widths, each followed by ";"
};

/** What the layout editor lays over a control of a kind while the user moves and sizes it. */
enum class EditorShows {
    Nothing, ///< the kind is not offered: it has no place on the window (timers, file dialogs)
    Caption, ///< its caption, in a box the user types a new one into
    Text,    ///< its text, shown only
    Strip,   ///< a thin strip along a line, which keeps its end points
    Name,    ///< its name, shown only
};

/**
 * One kind of control: the type name it is known and stored by, how a member of an array of it is made,
 * what a window's table keeps of it and what the layout editor shows of it. A new kind is described here
 * once and registered with ControlKinds::add; the form, the tables and the editor follow the description.
 */
struct ControlKind
{
    using MemberMaker = std::function<Control*(Form& form, const Control& first, int index)>;

    QString typeName; ///< as kept in the windows' tables and given by Control::typeName()
    /**
     * Makes member index of the array whose lowest member is first, in form (nullptr when it cannot);
     * the form then copies the lowest member's place, container and common properties onto it.
     */
    MemberMaker makeMember;
    bool holdsControls = false; ///< other controls may be placed inside it (a frame)

    KeptCaption caption = KeptCaption::Plain;
    QString captionProperty = QStringLiteral("Caption");
    KeptValue value = KeptValue::None;
    QString valueProperty;
    /** The properties the table's "Left", "Top", "Width" and "Height" come from: a line's end points. */
    std::array<QString, 4> place = {QStringLiteral("Left"), QStringLiteral("Top"), QStringLiteral("Width"),
                                    QStringLiteral("Height")};
    QString columnCount; ///< a grid's property that counts its columns
    int maxColumns = 0;  ///< the most columns a grid's lists keep; 0 for no limit

    EditorShows editorShows = EditorShows::Name;
    int editorAlignment = -1;  ///< the caption box's alignment (tk::Alignment); -1 for the control's own
    bool editorFramed = false; ///< a framed caption box with wider grab zones at its far edges (a button)

    /** Whether the table's place columns hold end points (anywhere) rather than a place and a size. */
    bool keepsEndPoints() const { return place[2] != QLatin1String("Width"); }
};

/** The registry of control kinds, by type name; it starts with every kind the toolkit has. */
namespace ControlKinds {
/** The kind of that type name; nullptr when none is registered. */
const ControlKind* find(const QString& typeName);
/**
 * The kind of a control; a control of a type name nobody registered keeps its caption where it has one,
 * shows its name in the layout editor and makes no array members.
 */
const ControlKind& of(const Control& control);
/** Registers a kind; false (and nothing changes) when its type name is empty or taken. */
bool add(const ControlKind& kind);
/** Removes a kind added with add; the toolkit's own kinds stay. */
void remove(const QString& typeName);
/** Every registered type name, the toolkit's own first. */
QStringList typeNames();
} // namespace ControlKinds

} // namespace tk
