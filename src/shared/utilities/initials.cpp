#include "shared/utilities/initials.h"

#include <QStringList>

namespace {

// The first character of a word, a whole surrogate pair when it is one.
QString firstCharacter(const QString &word)
{
    return word.left(word.front().isHighSurrogate() ? 2 : 1);
}

} // namespace

QString Initials::of(const QString &name, const QString &whenEmpty)
{
    const QStringList words = name.trimmed().split(QLatin1Char(' '), Qt::SkipEmptyParts);
    if (words.isEmpty())
        return whenEmpty;
    if (words.size() == 1)
        return firstCharacter(words[0]).toUpper();
    return (firstCharacter(words[0]) + firstCharacter(words[1])).toUpper();
}
