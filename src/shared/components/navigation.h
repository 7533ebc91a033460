#pragma once

#include <QCoroTask>
#include <QObject>
#include <QVariant>
#include <QWidget>

// Pushes the screen onto the context's navigator; resolves to the value the
// screen is closed with.
QCoro::Task<QVariant> navigateTo(QObject *context, QWidget *screen);

// The page slides up from the bottom edge of its navigator into its place.
void slideInFromBottom(QWidget *page);

// Puts the sign-in screen in place of every route of the context's navigator.
QCoro::Task<QVariant> navigateAndFinish(QObject *context);

// The common sign-out: removes the signed-in user's keys ("id", "name",
// "token", "email", "image", "phone"), ends the session and shows the
// sign-in screen. Returns at once.
void signOut(QObject *context);
