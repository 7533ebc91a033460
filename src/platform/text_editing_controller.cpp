#include "platform/text_editing_controller.h"
