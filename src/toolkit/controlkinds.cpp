/*
 * Describes each kind of control the toolkit starts with and keeps those descriptions in one
 * registry searched by type name. toolkitKinds() builds them from textKind() and captionKind(),
 * then changes the fields in which a kind differs. The registry holds them ahead of the kinds
 * registered later through add(), and remove() looks only behind that boundary. A description
 * carries its own member maker, so code that has found a kind can make a control of the right
 * class without knowing that class.
 */
#include "toolkit/controlkinds.h"

#include "toolkit/checkbox.h"
#include "toolkit/combobox.h"
#include "toolkit/commandbutton.h"
#include "toolkit/commondialog.h"
#include "toolkit/control.h"
#include "toolkit/datawidget.h"
#include "toolkit/dbgrid.h"
#include "toolkit/flexgrid.h"
#include "toolkit/form.h"
#include "toolkit/frame.h"
#include "toolkit/label.h"
#include "toolkit/line.h"
#include "toolkit/listbox.h"
#include "toolkit/optionbutton.h"
#include "toolkit/simplecombo.h"
#include "toolkit/textbox.h"
#include "toolkit/timer.h"

#include <memory>
#include <vector>

namespace tk {

namespace {

template <class T> Control* plainMember(Form& form, const Control& first, int index)
{
    return form.add<T>(first.name(), index);
}

// Copies the multi-line setting of the array's lowest member, which the name and index passed to
// form.add do not carry.
Control* textBoxMember(Form& form, const Control& first, int index)
{
    auto* made = form.add<TextBox>(first.name(), index);
    // A kind is chosen by its type name alone, so first arrives as a plain Control; if it is no
    // TextBox the setting is left as constructed.
    if (const auto* model = dynamic_cast<const TextBox*>(&first))
        made->setMultiLine(model->multiLine());
    return made;
}

// Both combo boxes are stored as "ComboBox": the simple style is a kind of widget of its own.
Control* comboBoxMember(Form& form, const Control& first, int index)
{
    // The type name cannot tell the two classes apart, so the class of the lowest member decides
    // which one is made.
    if (dynamic_cast<const SimpleCombo*>(&first))
        return form.add<SimpleCombo>(first.name(), index);
    const auto* model = dynamic_cast<const ComboBox*>(&first);
    return form.add<ComboBox>(first.name(), index, nullptr,
                              model ? model->style() : int(ComboStyle::DropDownCombo));
}

// A ControlKind starts out with a plain "Caption", so both caption fields are cleared here for
// kinds that hold text instead.
ControlKind textKind(const char* typeName, ControlKind::MemberMaker maker)
{
    ControlKind kind;
    kind.typeName = QLatin1String(typeName);
    kind.makeMember = std::move(maker);
    kind.caption = KeptCaption::None;
    kind.captionProperty.clear();
    kind.value = KeptValue::Text;
    kind.valueProperty = QStringLiteral("Text");
    return kind;
}

// Leaves the caption at the ControlKind defaults and keeps no value; callers override what
// differs. An alignment of -1 leaves the control's own in force.
ControlKind captionKind(const char* typeName, ControlKind::MemberMaker maker, EditorShows shows,
                        int alignment = -1)
{
    ControlKind kind;
    kind.typeName = QLatin1String(typeName);
    kind.makeMember = std::move(maker);
    kind.editorShows = shows;
    kind.editorAlignment = alignment;
    return kind;
}

// The order of the pushes is the order in which typeNames() lists these kinds.
std::vector<ControlKind> toolkitKinds()
{
    std::vector<ControlKind> kinds;

    ControlKind textBox = textKind("TextBox", textBoxMember);
    textBox.editorShows = EditorShows::Text;
    kinds.push_back(textBox);
    kinds.push_back(textKind("ComboBox", comboBoxMember));

    kinds.push_back(captionKind("Label", plainMember<Label>, EditorShows::Caption));
    ControlKind button =
        captionKind("CommandButton", plainMember<CommandButton>, EditorShows::Caption, Alignment::Center);
    button.editorFramed = true;
    kinds.push_back(button);
    ControlKind frame = captionKind("Frame", plainMember<Frame>, EditorShows::Caption, Alignment::Left);
    frame.holdsControls = true;
    kinds.push_back(frame);

    ControlKind check =
        captionKind("CheckBox", plainMember<CheckBox>, EditorShows::Caption, Alignment::Center);
    // A check box has three states, so it is kept as a number; the option button below has two and
    // is kept as a flag.
    check.value = KeptValue::Check;
    check.valueProperty = QStringLiteral("Value");
    kinds.push_back(check);
    ControlKind option =
        captionKind("OptionButton", plainMember<OptionButton>, EditorShows::Caption, Alignment::Center);
    option.value = KeptValue::Flag;
    option.valueProperty = QStringLiteral("Value");
    kinds.push_back(option);

    kinds.push_back(captionKind("ListBox", plainMember<ListBox>, EditorShows::Name));

    ControlKind line = captionKind("Line", plainMember<Line>, EditorShows::Strip);
    line.caption = KeptCaption::None;
    line.captionProperty.clear();
    line.value = KeptValue::Colour;
    line.valueProperty = QStringLiteral("BorderColor");
    // Since the third name is no longer "Width", keepsEndPoints() becomes true and the four place
    // columns are read as end points, not as a place and a size.
    line.place = {QStringLiteral("X1"), QStringLiteral("Y1"), QStringLiteral("X2"), QStringLiteral("Y2")};
    kinds.push_back(line);

    kinds.push_back(captionKind("Timer", plainMember<Timer>, EditorShows::Nothing));

    ControlKind flexGrid = captionKind("MSFlexGrid", plainMember<FlexGrid>, EditorShows::Name);
    flexGrid.caption = KeptCaption::FormatString;
    flexGrid.captionProperty = QStringLiteral("FormatString");
    flexGrid.value = KeptValue::WidthList;
    flexGrid.valueProperty = QStringLiteral("ColWidth");
    flexGrid.columnCount = QStringLiteral("Cols");
    kinds.push_back(flexGrid);

    ControlKind dbGrid = captionKind("DBGrid", plainMember<DBGrid>, EditorShows::Name);
    // With two columns headed A and B the kept list is "A|B|", unlike the flex grid's format
    // string, where "|" only joins the headers.
    dbGrid.caption = KeptCaption::HeaderList;
    dbGrid.captionProperty = QStringLiteral("ColumnCaption");
    dbGrid.value = KeptValue::WidthList;
    dbGrid.valueProperty = QStringLiteral("ColumnWidth");
    dbGrid.columnCount = QStringLiteral("ColumnCount");
    // The stored lists of a data grid keep its first 21 columns.
    dbGrid.maxColumns = 21;
    kinds.push_back(dbGrid);

    kinds.push_back(captionKind("Data", plainMember<DataWidget>, EditorShows::Name));
    kinds.push_back(captionKind("CommonDialog", plainMember<CommonDialog>, EditorShows::Nothing));
    return kinds;
}

// Each kind has its own heap allocation, so the pointers and references given out by find() and
// of() survive when the vector grows in add().
struct Registry
{
    std::vector<std::unique_ptr<ControlKind>> kinds;
    size_t toolkitCount = 0;

    Registry()
    {
        // The temporary vector lives until the loop ends, so its elements can be moved from.
        for (ControlKind& kind : toolkitKinds())
            kinds.push_back(std::make_unique<ControlKind>(std::move(kind)));
        // Taken once, before anything can be added: indexes below it are the toolkit's own kinds,
        // the rest came through add().
        toolkitCount = kinds.size();
    }
};

// Built on first use, so a kind can be registered even while other static objects are still being
// initialised.
Registry& registry()
{
    static Registry r;
    return r;
}

} // namespace

namespace ControlKinds {

// Compares the whole name, case included. The pointer stays good until that kind is removed.
const ControlKind* find(const QString& typeName)
{
    for (const auto& kind : registry().kinds)
        if (kind->typeName == typeName)
            return kind.get();
    return nullptr;
}

const ControlKind& of(const Control& control)
{
    // Carries only the defaults of ControlKind. Its makeMember is empty, and calling an empty
    // std::function throws, so callers must test it first.
    static const ControlKind unknown;
    const ControlKind* kind = find(control.typeName());
    return kind ? *kind : unknown;
}

// Refusing a taken name keeps type names unique, which lets find() and remove() stop at their
// first match. The registry stores its own copy, so later changes to the caller's object have no
// effect.
bool add(const ControlKind& kind)
{
    if (kind.typeName.isEmpty() || find(kind.typeName))
        return false;
    registry().kinds.push_back(std::make_unique<ControlKind>(kind));
    return true;
}

void remove(const QString& typeName)
{
    auto& kinds = registry().kinds;
    // Starting behind the toolkit's kinds means that one of their names, like an unknown name,
    // matches nothing and changes nothing. Erasing destroys the description, so pointers to it
    // from find() must no longer be used.
    for (size_t i = registry().toolkitCount; i < kinds.size(); ++i) {
        if (kinds[i]->typeName == typeName) {
            kinds.erase(kinds.begin() + std::ptrdiff_t(i));
            return;
        }
    }
}

QStringList typeNames()
{
    QStringList names;
    for (const auto& kind : registry().kinds)
        names << kind->typeName;
    return names;
}

} // namespace ControlKinds

} // namespace tk
