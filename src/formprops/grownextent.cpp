/*
 * Computes a control's grown size in twips; 500.4 rounds to 500 and yields nullopt.
 */
#include "formprops/grownextent.h"

#include <cmath>

std::optional<double> GrownGridExtent(double windowExtent, double gridStart, double margin)
{
    const double extent = std::round(windowExtent - gridStart - margin);
    if (extent > 500)
        return extent;
    return std::nullopt;
}
