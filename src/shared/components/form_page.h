#pragma once

#include <QFont>
#include <QString>

#include <functional>

class DefaultButton;
class ProgressCircle;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class QToolButton;
class QVBoxLayout;
class QWidget;

// The pieces the create and edit forms are built of.
namespace FormPage {

// Lays out the form as a white page under the dark edit bar with the title,
// its fields in a scroll area named "form"; gives the fields' column.
QVBoxLayout *build(QWidget *form, const QString &title);

// The forms' "DMSans" at that pixel size.
QFont dmSans(int size, int weight = QFont::Normal);

// A centred bold "DMSans" heading of a part of the form ("sectionHeader").
QLabel *sectionHeader(const QString &text);

// The outlined button with a plus icon that adds a row or block to a list.
QToolButton *addButton(const QString &text, const QString &name, std::function<void()> add);

// The red outlined button ("delete") that removes a row of a form's list.
QPushButton *deleteButton(const QString &text, QWidget *parent);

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

// The dark bar of the note pages: a close icon ("close") at the start, which
// the page connects, and the title.
QWidget *noteBar(QWidget *page, const QString &title, QToolButton **close);

// The outlined note field ("note"), four lines high, with the hint.
QPlainTextEdit *noteField(const QString &hint, QWidget *parent);
// Outlines the note field in red while it is invalid.
void markNoteField(QPlainTextEdit *field, bool invalid);

} // namespace FormPage
