/*
 * Makes the shared parts of the forms and note pages: the page frame, headings, buttons, the save
 * row, the progress dialog and the note field. A form calls build first and adds the other pieces
 * to the column it returns. The builders keep no state, so showing the spinner, closing the
 * progress dialog and marking the note stay with the page that holds the returned pointers.
 */
#include "shared/components/form_page.h"

#include "platform/alert_dialog.h"
#include "platform/material_icon.h"
#include "platform/navigator.h"
#include "platform/progress_circle.h"
#include "shared/components/app_bars/app_bar_parts.h"
#include "shared/components/app_bars/details_app_bar.h"
#include "shared/components/default_button.h"
#include "shared/network/color_manager.h"
#include "widgets/text/plain_label.h"

#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

namespace FormPage {

QVBoxLayout *build(QWidget *form, const QString &title)
{
    // A plain child widget does not paint its palette background by itself; without this the white
    // set below would not show.
    form->setAutoFillBackground(true);
    QPalette palette = form->palette();
    palette.setColor(QPalette::Window, Qt::white);
    form->setPalette(palette);

    auto *column = new QVBoxLayout(form);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(new EditAppBar(title, form));

    auto *scroll = new QScrollArea(form);
    scroll->setObjectName(QStringLiteral("form"));
    // Lets the content follow the viewport's width and grow with the fields added later. Without
    // it the content would keep its own size, and the part beyond the width could not be reached
    // by a horizontal bar, which is off.
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto *content = new QWidget(scroll);
    auto *fields = new QVBoxLayout(content);
    fields->setContentsMargins(20, 20, 20, 20);
    fields->setSpacing(16);
    scroll->setWidget(content);
    // The stretch gives the scroll area all the height below the bar, so only the fields scroll
    // and the bar stays put.
    column->addWidget(scroll, 1);
    return fields;
}

QFont dmSans(int size, int weight)
{
    QFont font(QStringLiteral("DMSans"));
    font.setPixelSize(size);
    font.setWeight(QFont::Weight(weight));
    return font;
}

QLabel *sectionHeader(const QString &text)
{
    auto *header = new PlainLabel(text);
    header->setObjectName(QStringLiteral("sectionHeader"));
    header->setAlignment(Qt::AlignCenter);
    header->setFont(dmSans(18, QFont::Bold));
    header->setWordWrap(true);
    return header;
}

QToolButton *addButton(const QString &text, const QString &name, std::function<void()> add)
{
    auto *button = new QToolButton;
    button->setObjectName(name);
    button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    button->setIcon(MaterialIcon::icon(MaterialIcon::add, 20, ColorManager::mainColor));
    button->setText(text);
    button->setFont(dmSans(14, QFont::DemiBold));
    button->setCursor(Qt::PointingHandCursor);
    button->setStyleSheet(QStringLiteral("QToolButton { color: #6758EA; border: 1px solid #6758EA;"
                                         " border-radius: 8px; padding: 6px 12px; background: transparent; }"));
    // With the button as receiver, the stored action is dropped together with the button. The
    // signal's checked flag is ignored, since the action takes no argument.
    QObject::connect(button, &QToolButton::clicked, button, std::move(add));
    return button;
}

QPushButton *deleteButton(const QString &text, QWidget *parent)
{
    auto *button = new QPushButton(text, parent);
    button->setObjectName(QStringLiteral("delete"));
    button->setCursor(Qt::PointingHandCursor);
    button->setStyleSheet(QStringLiteral("QPushButton { color: #F44336; background: transparent;"
                                         " border: 1px solid #F44336; border-radius: 8px; padding: 8px 16px; }"));
    return button;
}

// Button and spinner share one column, and this function sets the visibility of neither; the form
// has to swap them when saving starts and ends.
SaveRow saveRow(std::function<void()> action, const QString &label)
{
    auto *place = new QWidget;
    auto *column = new QVBoxLayout(place);
    column->setContentsMargins(0, 8, 0, 0);
    DefaultButtonOptions look;
    look.isUpperCase = false;
    look.radius = 10;
    DefaultButton *button = defaultButton(std::move(action), label, look);
    button->setObjectName(QStringLiteral("save"));
    column->addWidget(button);
    auto *spinner = new ProgressCircle(36, 4, ColorManager::mainColor, place);
    spinner->setObjectName(QStringLiteral("saving"));
    column->addWidget(spinner, 0, Qt::AlignHCenter);
    return {place, button, spinner};
}

QWidget *openProgressDialog(QWidget *context, QWidget *content)
{
    Navigator *navigator = Navigator::of(context);
    if (!navigator) {
        // The content is taken over in either case: here it is deleted, so after a null result the
        // caller must not touch the pointer it passed in.
        delete content;
        return nullptr;
    }
    AlertDialog::Style style;
    style.radius = 12;
    auto *dialog = new AlertDialog(nullptr, content, {}, style);
    dialog->setObjectName(QStringLiteral("progressDialog"));
    RouteOptions options;
    options.kind = RouteKind::Dialog;
    options.dismissible = false;
    navigator->open(dialog, options);
    return dialog;
}

QWidget *noteBar(QWidget *page, const QString &title, QToolButton **close)
{
    QHBoxLayout *row = nullptr;
    // The bar call fills in the row, so it has to come before anything is added to it.
    QWidget *bar = AppBarParts::bar(new QWidget(page), ColorManager::mainColorDark, AppBarParts::toolbarHeight, &row);
    auto *button = new QToolButton(bar);
    button->setObjectName(QStringLiteral("close"));
    button->setAutoRaise(true);
    button->setCursor(Qt::PointingHandCursor);
    button->setStyleSheet(QStringLiteral("QToolButton { border: none; background: transparent; }"));
    button->setIcon(MaterialIcon::icon(MaterialIcon::close, 24, ColorManager::white));
    button->setIconSize(QSize(24, 24));
    AppBarParts::addLeading(row, 56, {16, 8, 0, 8}, button);
    row->addWidget(AppBarParts::barText(title, QString(), 20, ColorManager::white), 1);
    *close = button;
    return bar;
}

QPlainTextEdit *noteField(const QString &hint, QWidget *parent)
{
    auto *field = new QPlainTextEdit(parent);
    field->setObjectName(QStringLiteral("note"));
    field->setPlaceholderText(hint);
    markNoteField(field, false);
    const int line = QFontMetrics(field->font()).lineSpacing();
    // Four text lines plus, above and below, 8 of padding, 1 of border and the document's own
    // margin. With a line spacing of 16 and a margin of 4 that is 64 + 18 + 8 = 90. The height is
    // fixed, so the thicker border of an invalid field does not move the fields below it.
    field->setFixedHeight(4 * line + 2 * (8 + 1) + int(2 * field->document()->documentMargin()));
    return field;
}

// Replaces the field's whole style sheet in both states, so a style set on the field elsewhere is
// lost at the next call. Padding and radius have to be kept in step with the height worked out in
// noteField.
void markNoteField(QPlainTextEdit *field, bool invalid)
{
    field->setStyleSheet(QStringLiteral("QPlainTextEdit { border: %1px solid %2; border-radius: 8px; padding: 8px; "
                                        "background: white; }")
                             .arg(invalid ? 2 : 1)
                             .arg(invalid ? QStringLiteral("#B3261E") : ColorManager::gray.name()));
}

} // namespace FormPage
