#pragma once

#include "formprops/propertyform.h"

class Session;

namespace tk {
class TextBox;
} // namespace tk

/**
 * The help window: shows the stored help text that F1 found, beside the window it was asked from,
 * and keeps its place, its size and its last text in its own property table.
 */
class Help : public PropertyForm
{
public:
    explicit Help(Session& session);
    ~Help() override;

    tk::TextBox* HelpText;

    void Form_Load() override;
    void Form_Resize() override;
    void Form_QueryUnload(int& cancel, int unloadMode) override;
    /** The help window is not dragged by its background. */
    void Form_MouseMove(int button, int shift, double x, double y) override;

    /** Places the window beside caller, on the side where the screen has room for it. */
    void PlaceBeside(const tk::Form& caller);
    /** This load created the window's table: the window had never been shown. */
    bool firstUse() const { return m_firstUse; }

private:
    bool m_firstUse = false; ///< its table did not exist before this load
};

/** The program's one help window, made when first needed; nullptr before that. */
Help* HelpWindow();

/** Shows text in the help window beside caller; caller keeps the focus. */
void ShowHelpText(PropertyForm& caller, const QString& text);
