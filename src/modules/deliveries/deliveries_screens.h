// The delivery screens that the side menu opens.
#pragma once

#include "modules/deliveries/delivery_control_view_screen.h"
#include "modules/deliveries/delivery_view_screen.h"
