/*
 * Splits, rewrites the non-empty pieces in place and joins them, so another separator turns into
 * blanks: "in_progress" split at '_' comes out as "In Progress".
 */
#include "shared/utilities/text_case.h"

#include <QStringList>

namespace TextCase {

QString capitalizeEachWord(const QString &text, QChar separator, Rest rest)
{
    if (text.isEmpty())
        return text;
    QStringList words = text.split(separator);
    for (QString &word : words) {
        if (word.isEmpty())
            continue;
        const QString tail = word.mid(1);
        word = word.left(1).toUpper() + (rest == Rest::Lowered ? tail.toLower() : tail);
    }
    return words.join(u' ');
}

} // namespace TextCase
