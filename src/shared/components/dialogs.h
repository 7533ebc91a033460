#pragma once

#include <QObject>
#include <QWidget>

// The failed-login toast at the bottom of the window.
void displayToast();

// The "server is busy" block that a screen shows in place of its content
// while its list loader is in error; its button goes back to the first screen.
QWidget *rateLimitDialog(QObject *context);
// The same message as a small centred row, without a button.
QWidget *rateLimitDialogForCustomerDetails();

// Asks whether to delete the account; deleting hands the request to the
// account state holder. Returns at once.
void showDeleteConfirmationDialog(QObject *context);
