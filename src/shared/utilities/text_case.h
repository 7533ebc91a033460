#pragma once

#include <QChar>
#include <QString>

namespace TextCase {

// What becomes of a word after its first character.
enum class Rest {
    Lowered,
    AsWritten,
};

// Splits the text at every separator and gives each piece its first character
// in upper case; the pieces are joined again with single blanks. A run of
// separators leaves empty pieces, so a run of blanks is kept as it was.
QString capitalizeEachWord(const QString &text, QChar separator = u' ', Rest rest = Rest::Lowered);

} // namespace TextCase
