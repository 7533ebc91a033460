/*
 * Shortens a text at the character limit or at the line break that would begin one line too many,
 * whichever comes first; an uncut text is returned unchanged and not logged.
 */
#include "shared/utilities/readable_text.h"

#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcReadableText, "orvane.feedback")

namespace ReadableText {

QString cut(const QString &text)
{
    qsizetype end = std::min(text.size(), maxCharacters);
    int lines = 1;
    for (qsizetype at = 0; at < end; ++at) {
        if (text.at(at) == QLatin1Char('\n') && ++lines > maxLines) {
            end = at;
            break;
        }
    }
    if (end == text.size())
        return text;
    // Never half a surrogate pair.
    if (end > 0 && text.at(end - 1).isHighSurrogate())
        --end;
    qCInfo(lcReadableText).noquote() << "Shown cut:" << text;
    QString shown = text.left(end);
    // Trailing blanks go first, so the ellipsis follows a visible character.
    while (!shown.isEmpty() && shown.back().isSpace())
        shown.chop(1);
    return shown + QChar(0x2026);
}

} // namespace ReadableText
