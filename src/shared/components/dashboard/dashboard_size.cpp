/*
 * Picks the measures by width, with each limit belonging to the larger class: 399 is narrow, 400
 * medium, 600 wide.
 */
#include "shared/components/dashboard/dashboard_size.h"

DashboardSize DashboardSize::forWidth(double available)
{
    if (available < 400)
        return {DashboardSizeClass::Narrow, 0.95 * available, 380, 60, 12};
    if (available < 600)
        return {DashboardSizeClass::Medium, 500, 300, 80, 16};
    return {DashboardSizeClass::Wide, 650, 300, 80, 16};
}
