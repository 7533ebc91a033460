#pragma once

class QAbstractScrollArea;
class QWidget;

// The nearest scrolling area the widget lies in; null outside any.
QAbstractScrollArea *enclosingScrollArea(const QWidget *widget);
