#pragma once

#include <QString>

// A server text shown in a bar, a toast or a dialog is cut to what a person
// reads at a glance; the whole text goes to the debug console.
namespace ReadableText {

inline constexpr qsizetype maxCharacters = 300;
inline constexpr int maxLines = 4;

// The text's first maxLines lines and at most maxCharacters characters,
// ending in "…" when anything was left out. A cut text is written whole to
// the console.
QString cut(const QString &text);

} // namespace ReadableText
