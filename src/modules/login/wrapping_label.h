#pragma once

#include <QLabel>

#include <utility>
#include <vector>

// A word-wrapped label that keeps the heights it measured for its text: the
// nested layouts of the sign-in screen ask each label's height for the same
// few widths many times over, and each answer lays the whole text out again.
class WrappingLabel : public QLabel {
public:
    using QLabel::QLabel;

    int heightForWidth(int width) const override;

private:
    // What the height for a width depends on.
    struct Measure {
        QString text;
        QFont font;
        QMargins contents;
        int margin = 0;
        int indent = 0;
        int alignment = 0;
        int frame = 0;
        bool wrap = false;
        bool operator==(const Measure &) const = default;
    };
    static constexpr std::size_t keptHeights = 8;

    mutable Measure _measured;
    mutable std::vector<std::pair<int, int>> _heights;
};
