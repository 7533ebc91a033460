/*
 * Cuts an emoji's tones out of one shared table and searches names that are case-folded once, so
 * find() folds only the query.
 */
#include "platform/emoji_set.h"

namespace EmojiSet {

std::span<const Tone> tonesOf(const Emoji &emoji)
{
    return tones().subspan(std::size_t(emoji.firstTone), std::size_t(emoji.toneCount));
}

Search::Search()
{
    const std::span<const Emoji> all = emojis();
    _names.reserve(all.size());
    for (const Emoji &emoji : all)
        _names.push_back(QString::fromUtf8(emoji.name).toCaseFolded());
}

std::vector<int> Search::find(const QString &query) const
{
    std::vector<int> found;
    const QString folded = query.trimmed().toCaseFolded();
    // Every name contains the empty string, so a blank query would otherwise match them all.
    if (folded.isEmpty())
        return found;
    for (std::size_t i = 0; i < _names.size(); ++i) {
        if (_names[i].contains(folded))
            found.push_back(int(i));
    }
    return found;
}

} // namespace EmojiSet
