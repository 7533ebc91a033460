/*
 * Delivers bars to a messenger and builds the ready-made ones. Messenger::show prefers the
 * screen's own messenger and falls back to the application-wide one, which setApplication stores
 * in a single static pointer. The functions in Bars only build values; nothing appears until a bar
 * is passed to a messenger.
 */
#include "shared/utilities/messenger.h"

using namespace std::chrono_literals;

namespace {
QPointer<Messenger> &applicationMessenger()
{
    // A QPointer becomes null when its messenger is destroyed, so application() then gives null
    // and not a dangling pointer. Ownership stays with whoever created the messenger.
    static QPointer<Messenger> messenger;
    return messenger;
}
} // namespace

Messenger *Messenger::application()
{
    return applicationMessenger();
}

void Messenger::setApplication(Messenger *messenger)
{
    applicationMessenger() = messenger;
}

void Messenger::show(Messenger *screen, const SnackBar &bar)
{
    // With neither messenger present the bar is dropped silently.
    if (Messenger *target = screen ? screen : application())
        target->showSnackBar(bar);
}

namespace Bars {

SnackBar rateLimited()
{
    return {QStringLiteral("Too many attempts. Please wait one minute before trying again."), QColor(0xFFEF6C00u), 5s};
}

SnackBar created()
{
    return {QStringLiteral("Created successfully"), QColor(0xFF43A047u), 3s, true, 10};
}

SnackBar updated()
{
    return {QStringLiteral("Updated successfully"), QColor(0xFF43A047u), 3s, true, 10};
}

QString serverText(const QString &text)
{
    constexpr qsizetype maxLines = 4;
    constexpr qsizetype maxCharacters = 300;
    const QString trimmed = text.trimmed();
    QStringList lines = trimmed.split(QLatin1Char('\n'));
    const bool tooManyLines = lines.size() > maxLines;
    if (tooManyLines)
        lines.resize(maxLines);
    QString shown = lines.join(QLatin1Char('\n'));
    if (shown.size() > maxCharacters) {
        qsizetype cut = maxCharacters - 1;
        if (shown.at(cut - 1).isHighSurrogate())
            --cut; // never half a character
        shown.truncate(cut);
    } else if (!tooManyLines) {
        return shown;
    }
    return shown.trimmed() + QChar(0x2026);
}

} // namespace Bars
