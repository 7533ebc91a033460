#pragma once

#include <QColor>
#include <QObject>
#include <QPointer>
#include <QString>

#include <chrono>
#include <functional>
#include <optional>

// A text button on a bar: pressing it runs the callback once and closes the bar.
struct SnackBarAction {
    QString label;
    QColor color; // the label's colour; invalid: the bar's default
    std::function<void()> onPressed;

    // Compared by what the bar shows: a callback has no identity.
    bool operator==(const SnackBarAction &other) const { return label == other.label && color == other.color; }
};

// A floating bar at the bottom of a screen; its text is always plain text.
struct SnackBar {
    QString text;
    QColor background;
    std::chrono::milliseconds duration{4000};
    bool checkIcon = false; // a check-circle before the text
    int cornerRadius = 0;   // 0: the bar's default shape
    bool errorIcon = false; // an error icon before the text
    bool closeIcon = false; // a close button after the text
    std::optional<SnackBarAction> action = std::nullopt;
    bool sticky = false; // stays until closed, with a close button

    // A sticky bar and a bar with an action ignore the duration.
    bool staysUntilClosed() const { return sticky || action.has_value(); }

    bool operator==(const SnackBar &) const = default;
};

// How core code shows feedback on a screen: the UI installs one per window
// (and a screen may pass its own); tests install a recording one.
class Messenger : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    virtual void showSnackBar(const SnackBar &bar) = 0;

    // The application-wide messenger, used when a call has no screen of its own.
    static Messenger *application();
    static void setApplication(Messenger *messenger);

    // Shows the bar on the given screen's messenger, else on the application's.
    static void show(Messenger *screen, const SnackBar &bar);
};

// The bars shown by the data-access calls.
namespace Bars {
SnackBar rateLimited();
SnackBar created();
SnackBar updated();

} // namespace Bars
