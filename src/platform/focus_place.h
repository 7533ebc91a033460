#pragma once

#include <QWidget>

// Where the keyboard is within a part that is about to be built again: the
// focused widget's place among the part's widgets that take the keyboard, so
// that the keyboard goes to the same place in the new part.
class FocusPlace {
public:
    // None when the keyboard is not within the part.
    static FocusPlace of(const QWidget *part);

    // Gives the keyboard to the widget at the same place in the new part,
    // which must be shown; nothing when there was no place or it is gone.
    void restoreIn(QWidget *part) const;

private:
    qsizetype _index = -1;
};
