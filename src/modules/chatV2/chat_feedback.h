#pragma once

#include <QObject>
#include <QString>

// The chat screens' snack bars: floating with corners of 8, red (shade 600)
// for 4 s on errors, else green (shade 600) for 2 s; shown after the current
// event while the context lives.
namespace ChatFeedback {

void showSnackBar(QObject *context, const QString &text, bool isError);

} // namespace ChatFeedback
