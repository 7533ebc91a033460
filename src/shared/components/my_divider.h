#pragma once

#include <QWidget>

// The line between rows: full width, 1 px, grey 0xFFEEEEEE, indented 20 at the start side.
QWidget *myDivider(QWidget *parent = nullptr);
