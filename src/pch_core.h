// Precompiled for orvane_core and everything built on it.
#pragma once

#include <QtCore>
#include <QtNetwork>

#include <boost/json.hpp>

#include <QCoroTask>
