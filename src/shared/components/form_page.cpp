#include "shared/components/form_page.h"

#include "platform/alert_dialog.h"
#include "platform/navigator.h"
#include "platform/progress_circle.h"
#include "shared/components/app_bars/details_app_bar.h"
#include "shared/components/default_button.h"
#include "shared/network/color_manager.h"

#include <QScrollArea>
#include <QVBoxLayout>

namespace FormPage {

QVBoxLayout *build(QWidget *form, const QString &title)
{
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
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto *content = new QWidget(scroll);
    auto *fields = new QVBoxLayout(content);
    fields->setContentsMargins(20, 20, 20, 20);
    fields->setSpacing(16);
    scroll->setWidget(content);
    column->addWidget(scroll, 1);
    return fields;
}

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

} // namespace FormPage
