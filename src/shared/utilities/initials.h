#pragma once

#include <QString>

namespace Initials {

// The letters that stand for a name on an avatar: the first character of the
// first word, or of the first two words, in upper case. Words are parted by
// blanks, a run of blanks counting as one; a name without any word gives whenEmpty.
QString of(const QString &name, const QString &whenEmpty);

} // namespace Initials
