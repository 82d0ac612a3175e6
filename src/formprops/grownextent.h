#pragma once

#include <optional>

/**
 * The windows' rule for growing a control with its window: the window's extent less the control's
 * start and the margin, rounded, when that is more than 500 twips; nullopt leaves the control alone.
 */
std::optional<double> GrownGridExtent(double windowExtent, double gridStart, double margin);
