// Precompiled for orvane_ui and everything built on it.
#pragma once

#include "pch_core.h"

#include <QtGui>
#include <QtWidgets>
