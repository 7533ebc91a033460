#include "shared/utilities/messenger.h"

using namespace std::chrono_literals;

namespace {
QPointer<Messenger> &applicationMessenger()
{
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

} // namespace Bars
