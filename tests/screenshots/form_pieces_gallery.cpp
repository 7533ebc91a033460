/*
 * Builds sample screens of form widgets, ready to be drawn for a screenshot. Each builder makes
 * its own app root with the home screen in it, then opens either a page of fields or a selection
 * dialog over that root and hands the root to the caller, who owns it. The dialogs draw on one
 * shared list of choices, and most of the drop-downs on one JSON list, so the pictures differ by
 * options and chosen ids and not by data. The root has to exist first, because pages and dialogs
 * are opened through its navigator.
 */
#include "form_pieces_gallery.h"

#include "modules/home/home_screen.h"
#include "platform/material_icon.h"
#include "platform/my_app.h"
#include "platform/navigator.h"
#include "platform/titled_page.h"
#include "shared/components/selection_dialog.h"
#include "shared/network/color_manager.h"
#include "support/api_fixture.h"
#include "widgets/formFields/labelled_dropdown.h"
#include "widgets/formFields/outlined_text_field.h"

#include <QGridLayout>
#include <QLineEdit>
#include <QListWidget>

namespace {

// The direction is set before the callers open a page or a dialog, so whatever they add comes into
// a root that is already mirrored. A language other than "ar" keeps the default direction.
std::unique_ptr<MyApp> app(ScreenshotContext &context)
{
    auto made = std::make_unique<MyApp>(new HomeScreen, MyAppPlatform{});
    if (context.language == QLatin1String("ar"))
        made->setLayoutDirection(Qt::RightToLeft);
    return made;
}

// The two literals join into one array: the first ends in a comma and the second goes on from
// there. The ids are JSON numbers, while the builders name the chosen one as text, such as "14".
const char *employees = R"([{"id":12,"name":"Ann Keller"},{"id":14,"name":"Bob Tremblay"},)"
                        R"({"id":17,"name":"Omar Haddad"},{"id":21,"name":"Dana Lee"}])";

// The items must be the text of a JSON array, since get_array() is called on the parsed result.
// The options go in at construction, before the items and the value, and std::nullopt as the value
// asks for no choice.
LabelledDropdown *dropdown(const QString &label, const char *items, std::optional<QString> value,
                           LabelledDropdown::Options options = {})
{
    auto *field = new LabelledDropdown(label, {}, std::move(options));
    field->setItems(parsed(items).get_array(), value);
    return field;
}

// The controller gets an owner of its own, the page in the calls below, because it is made before
// the field that uses it.
OutlinedTextField *textField(QObject *owner, const QString &label, const QString &text, int limit)
{
    OutlinedFieldLook look;
    look.enabledBorder = ColorManager::primaryBTNColorYellow;
    look.focusedBorder = ColorManager::mainColor;
    look.disabledBorder = ColorManager::primaryBTNColorYellow;
    look.labelColor = ColorManager::mainColor;
    return new OutlinedTextField(new TextEditingController(text, owner), label, {}, true, look, false, 1, limit);
}

// The dialogs preselect by these ids. The third entry leaves out the last text, so the list also
// covers a choice without a second line.
QList<ChoiceItem> people()
{
    return {{QStringLiteral("12"), QStringLiteral("Ann Keller"), QStringLiteral("Manager")},
            {QStringLiteral("14"), QStringLiteral("Bob Tremblay"), QStringLiteral("Dispatcher")},
            {QStringLiteral("17"), QStringLiteral("Omar Haddad")},
            {QStringLiteral("30"), QStringLiteral("North team"), QStringLiteral("4 members")}};
}

} // namespace

std::unique_ptr<QWidget> formPiecesFields(ScreenshotContext &context)
{
    std::unique_ptr<MyApp> shown = app(context);
    auto *page = new TitledPage(QStringLiteral("Form pieces"));
    auto *grid = new QGridLayout;
    grid->setHorizontalSpacing(24);
    grid->setVerticalSpacing(16);

    grid->addWidget(dropdown(QStringLiteral("Assign To"), employees, QStringLiteral("14")), 0, 0);
    LabelledDropdown::Options required;
    required.required = true;
    LabelledDropdown *missing = dropdown(QStringLiteral("Status"), employees, std::nullopt, required);
    // The error is set directly, without a message and without running a check. The next field
    // gets to its error through a validator instead.
    missing->setError(QString());
    grid->addWidget(missing, 0, 1);
    LabelledDropdown *refused = dropdown(QStringLiteral("Type"), employees, std::nullopt);
    refused->setValidator(FormCheck::required());
    // The validator has to be in place before this call. With no value chosen, the required check
    // runs on an empty choice straight away, where a user would first have to touch the form.
    refused->validate();
    grid->addWidget(refused, 1, 0);
    LabelledDropdown::Options empty;
    empty.noOptionsText = QStringLiteral("No options available");
    empty.clearable = true;
    // The value "9" has no match in the empty list, so this covers a stored id whose entry is not
    // among the items.
    grid->addWidget(dropdown(QStringLiteral("Manager"), "[]", QStringLiteral("9"), empty), 1, 1);
    LabelledDropdown::Options clearable;
    clearable.clearable = true;
    grid->addWidget(dropdown(QStringLiteral("Supervisor"), employees, QStringLiteral("17"), clearable), 2, 0);
    LabelledDropdown::Options grouped;
    // "__hint__" and "__group__staff" start with two underscores and are refused; "12" does not
    // and can be picked. The hint row is still passed as the starting value, so a value can be set
    // from code that a user could not pick.
    grouped.unselectable = [](const QString &value) { return value.startsWith(QLatin1String("__")); };
    grid->addWidget(dropdown(QStringLiteral("Owner"),
                             R"([{"id":"__hint__","name":"Choose an owner"},{"id":"__group__staff","name":"Staff"},)"
                             R"({"id":"12","name":"Ann Keller"}])",
                             QStringLiteral("__hint__"), grouped),
                    2, 1);

    // The texts are 11 characters against a limit of 255 and 12 against 500, which gives the two
    // fields different counts.
    grid->addWidget(textField(page, QStringLiteral("Subject"), QStringLiteral("Printer jam"), 255), 3, 0);
    grid->addWidget(textField(page, QStringLiteral("Reference"), QStringLiteral("twelve chars"), 500), 3, 1);
    // A limit of 0 stands for no limit here. The field spans both columns of the grid.
    grid->addWidget(textField(page, QStringLiteral("Notes, no limit"),
                              QStringLiteral("A long note that has no counter under it."), 0),
                    4, 0, 1, 2);
    page->body()->addLayout(grid);
    // The stretch takes the spare height, which keeps the grid together at the top of the page.
    page->body()->addStretch();
    shown->navigator()->open(page);
    return shown;
}

std::unique_ptr<QWidget> formPiecesRolesDialog(ScreenshotContext &context)
{
    std::unique_ptr<MyApp> shown = app(context);
    SelectionDialogOptions options;
    options.title = QStringLiteral("Roles");
    options.searchHint = QStringLiteral("Search...");
    options.filledSearch = true;
    options.listHeight = 300;
    options.rowLook = SelectionRowLook::avatar;
    options.avatarIcon = MaterialIcon::pixmap(MaterialIcon::person, 18, ColorManager::mainColor);
    options.buttons = SelectionButtons::cancelConfirmCount;
    options.widthShare = 0.9;
    // Two of the four ids start out chosen, so the button variant with a count has something to
    // count.
    showSelectionDialog(shown->navigator()->top(), people(), {QStringLiteral("12"), QStringLiteral("17")}, options);
    return shown;
}

std::unique_ptr<QWidget> formPiecesNotifyDialog(ScreenshotContext &context)
{
    std::unique_ptr<MyApp> shown = app(context);
    SelectionDialogOptions options;
    options.title = QStringLiteral("Notify Employees");
    options.titleIcon = MaterialIcon::pixmap(MaterialIcon::person, 24, ColorManager::mainColor);
    options.searchHint = QStringLiteral("Text search");
    options.listHeight = 300;
    options.emptyIcon = MaterialIcon::pixmap(MaterialIcon::search, 40, QColor(0x9E, 0x9E, 0x9E));
    options.emptyText = QStringLiteral("Empty");
    options.buttons = SelectionButtons::cancelConfirm;
    // Nothing is preselected. The dialog has to be on top of the navigator when this returns,
    // because the next step looks for its search field there by the object name "search".
    showSelectionDialog(shown->navigator()->top(), people(), {}, options);
    // A search that matches nobody shows the empty state.
    shown->navigator()->top()->findChild<QLineEdit *>(QStringLiteral("search"))->setText(QStringLiteral("zz"));
    return shown;
}

std::unique_ptr<QWidget> formPiecesOwnersDialog(ScreenshotContext &context)
{
    std::unique_ptr<MyApp> shown = app(context);
    SelectionDialogOptions options;
    options.title = QStringLiteral("Owners");
    // The hint is an optional value, and reset() leaves it without one, which is not the same as
    // an empty hint text.
    options.searchHint.reset();
    options.rowLook = SelectionRowLook::subtitle;
    options.listHeight = 260;
    options.buttons = SelectionButtons::cancelSave;
    // The chosen id is the entry whose second line is a member count, so the subtitle rows show a
    // group as well as people.
    showSelectionDialog(shown->navigator()->top(), people(), {QStringLiteral("30")}, options);
    return shown;
}
