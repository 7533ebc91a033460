#pragma once

#include <QString>

#include <span>
#include <vector>

// The emoji the picker offers, in Unicode's keyboard order, with their
// English names, groups and skin-tone forms; made at build time from
// Unicode's emoji-test.txt.
namespace EmojiSet {

struct Group {
    const char *name;
    int first; // index of its first emoji
    int count;
};

struct Emoji {
    const char *text; // UTF-8
    const char *name;
    int group;
    int firstTone; // index into tones()
    int toneCount;
};

struct Tone {
    const char *text;
    const char *name;
};

std::span<const Group> groups();
std::span<const Emoji> emojis();
std::span<const Tone> tones();

// The skin-tone forms of an emoji, in the file's order.
std::span<const Tone> tonesOf(const Emoji &emoji);

// Finds emoji by their English names as the user types: the indices of the
// emoji whose name holds the query, ignoring case, in keyboard order.
class Search {
public:
    Search();
    std::vector<int> find(const QString &query) const;

private:
    std::vector<QString> _names; // folded once
};

} // namespace EmojiSet
