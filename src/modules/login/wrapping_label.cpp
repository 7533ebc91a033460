/*
 * Answers repeated height questions from a short list of widths. The list is emptied when the
 * text, font or another measured setting changes, and the oldest of eight entries makes way for a
 * ninth.
 */
#include "modules/login/wrapping_label.h"

int WrappingLabel::heightForWidth(int width) const
{
    Measure now{text(), font(), contentsMargins(), margin(), indent(), int(alignment()), frameWidth(), wordWrap()};
    if (now != _measured) {
        _measured = std::move(now);
        _heights.clear();
    }
    for (const auto &[measuredWidth, height] : _heights) {
        if (measuredWidth == width)
            return height;
    }
    const int height = QLabel::heightForWidth(width);
    if (_heights.size() == keptHeights)
        _heights.erase(_heights.begin());
    _heights.emplace_back(width, height);
    return height;
}
