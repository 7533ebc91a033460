#pragma once

#include <QString>

#include <functional>

class DefaultButton;
class ProgressCircle;
class QVBoxLayout;
class QWidget;

// The pieces the create and edit forms are built of.
namespace FormPage {

// Lays out the form as a white page under the dark edit bar with the title,
// its fields in a scroll area named "form"; gives the fields' column.
QVBoxLayout *build(QWidget *form, const QString &title);

// The full-width Save button ("save") with the spinner ("saving") that
// stands in its place while the form saves.
struct SaveRow {
    QWidget *place;
    DefaultButton *button;
    ProgressCircle *spinner;
};
SaveRow saveRow(std::function<void()> action, const QString &label);

// Opens the content in a dialog ("progressDialog") that cannot be dismissed,
// on the context's navigator; only the form closes it. Null without a navigator.
QWidget *openProgressDialog(QWidget *context, QWidget *content);

} // namespace FormPage
