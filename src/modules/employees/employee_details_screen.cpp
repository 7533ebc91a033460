/*
 * Shows one employee record in a details tab and a notes tab. For the details, detailItems turns
 * the record and two look-up lists into an ordered list of plain entries, and _buildDetailsTab
 * makes widgets of them: once at construction with empty lists, and again when prepareList has
 * fetched both. The notes are driven by the fetcher, whose callback runs _showNotes to pick one of
 * four stacked views and rebuild the cards. The record is const, so a rebuild differs just by the
 * lists. The notes widgets must exist before the fetcher is started, because its callback writes
 * to them.
 */
#include "modules/employees/employee_details_screen.h"

#include "Api/get_list_api.h"
#include "core/translations/app_translations.h"
#include "modules/employees/employee_form_screen.h"
#include "modules/employees/employee_note_create_screen.h"
#include "modules/employees/employees_view_screen.h"
#include "modules/employees/image_detail_screen.h"
#include "platform/leading_edge.h"
#include "platform/material_icon.h"
#include "platform/navigator.h"
#include "platform/progress_circle.h"
#include "shared/components/app_bars/app_bar_parts.h"
#include "shared/components/app_bars/details_app_bar.h"
#include "shared/components/dialogs.h"
#include "shared/components/html_view.h"
#include "shared/network/color_manager.h"
#include "shared/utilities/generic_data_fetcher.h"
#include "widgets/container/custom_container_border.h"
#include "widgets/text/plain_label.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLoggingCategory>
#include <QPainter>
#include <QPointer>
#include <QScrollArea>
#include <QStackedWidget>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

Q_LOGGING_CATEGORY(lcEmployeeDetails, "orvane.employees.details")

namespace {

const QString loadingText = QStringLiteral("Loading..");
const QString missing = QStringLiteral("N/A");

QString translated(const QString &key)
{
    return AppTranslations::tr(key);
}

const Json::Value *member(const Json::Object &employee, std::string_view key)
{
    return employee.if_contains(key);
}

// The value read as a whole number, 0 when missing; none when it is no whole number.
std::optional<qint64> wholeNumber(const Json::Value *value)
{
    // Null counts like a missing key; both become 0, which is then looked up as the id "0".
    if (!value || value->is_null())
        return 0;
    if (value->is_int64())
        return value->get_int64();
    if (value->is_uint64())
        return qint64(value->get_uint64());
    bool ok = false;
    // Other kinds go through their text form: the string " 12 " is trimmed and gives 12, while
    // "12a" leaves ok false and gives none.
    const qint64 number = QString::fromStdString(Json::mapText(*value)).trimmed().toLongLong(&ok);
    return ok ? std::optional<qint64>(number) : std::nullopt;
}

// Returns the name of the first entry whose id has the same text as the one asked for. Entries
// that are no object or carry no id are passed over. A match without a name gives an empty string;
// "N/A" stands for a search that found nothing.
QString nameOf(const Json::Array &items, const std::string &id)
{
    for (const Json::Value &item : items) {
        const Json::Object *entry = item.if_object();
        const Json::Value *itemId = entry ? entry->if_contains("id") : nullptr;
        if (itemId && Json::mapText(*itemId) == id) {
            const Json::Value *name = entry->if_contains("name");
            return name ? QString::fromStdString(Json::mapText(*name)) : QString();
        }
    }
    return missing;
}

QLabel *boldValue(const QString &text, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    // Record values are shown literally; without this QLabel would guess the format and could
    // render a value that looks like markup.
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    QFont bold = label->font();
    bold.setBold(true);
    label->setFont(bold);
    alignToLeadingEdge(label);
    return label;
}

// The note form's after-save action: nothing once the details are gone.
QCoro::Task<> refreshNotes(QPointer<GenericDataFetcher> loader)
{
    if (loader)
        co_await loader->refreshData();
}

} // namespace

// returnSafe is static, so a card needs no screen to use it; a note without text shows "N/A" in
// the HTML view.
EmployeeNoteCard::EmployeeNoteCard(const Json::Object &note, QWidget *parent)
    : QWidget(parent), _text(new HtmlView(EmployeeDetailsScreen::returnSafe(note.if_contains("notes")), this)),
      _date(new QLabel(this))
{
    setObjectName(QStringLiteral("noteCard"));
    _text->setObjectName(QStringLiteral("noteText"));
    _text->showPictures(200);
    const QString createdAt = Json::text(note, "created_at");
    _date->setObjectName(QStringLiteral("noteDate"));
    _date->setTextFormat(Qt::PlainText);
    // Keeps what stands before the first T of the timestamp, which drops the time of day. Text
    // without a T comes through whole.
    _date->setText(createdAt.section(QLatin1Char('T'), 0, 0));
    QFont small = _date->font();
    small.setPixelSize(12);
    _date->setFont(small);
    _date->setStyleSheet(QStringLiteral("color: #757575;"));
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(16, 12, 16, 12);
    row->setSpacing(12);
    // The stretch of 1 gives the text the spare width, while the date keeps its own width and
    // stays at the top however tall the note grows.
    row->addWidget(_text, 1);
    row->addWidget(_date, 0, Qt::AlignTop);
}

// Paints just the rounded background. The text and the date are child widgets, which Qt draws
// afterwards on top of it.
void EmployeeNoteCard::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(ColorManager::secondColor);
    painter.drawRoundedRect(QRectF(rect()), 12, 12);
}

// Starts prepareList before the tabs are filled. That is possible because a rebuild needs only
// _tabs and the record, both set in the initialiser list. The remaining steps depend on their
// order: fetcher, notes widgets, first _showNotes, then initialize.
EmployeeDetailsScreen::EmployeeDetailsScreen(Json::Object employee, QWidget *parent)
    : QWidget(parent), _employee(std::move(employee)), _tabs(new QTabWidget(this))
{
    setObjectName(QStringLiteral("EmployeeDetailsScreen"));
    setAutoFillBackground(true);
    prepareList();

    const Json::Value *id = member(_employee, "id");
    // Ties the fetcher to this employee through the id's text form; a record without an id passes
    // an empty value.
    GenericDataFetcher::Scope scope;
    scope.fieldId = QStringLiteral("Employee_id");
    scope.valueFieldId = id ? QString::fromStdString(Json::mapText(*id)) : QString();
    _dataFetcher = new GenericDataFetcher(
        this, QStringLiteral("EmployeeNote"), [this] { _showNotes(); }, scope);

    auto *page = new QVBoxLayout(this);
    page->setContentsMargins(0, 0, 0, 0);
    page->setSpacing(0);
    // The edit action captures its own copy of the record, so the form it opens does not depend on
    // this screen's member.
    page->addWidget(new DetailsAppBar(
        [record = _employee]() -> QWidget * {
            return new EmployeeFormScreen(translated(QStringLiteral("Resources.Actions.edit")), record);
        },
        []() -> QWidget * { return new EmployeesViewScreen; }, translated(QStringLiteral("Models.FaxGroup.details")),
        true, this));
    _tabs->setObjectName(QStringLiteral("employeeTabs"));
    _tabs->setDocumentMode(true);
    page->addWidget(_tabs, 1);
    _buildDetailsTab();
    _buildNotesTab();
    // Called once by hand so that the stack matches the fetcher's state before the first callback
    // arrives.
    _showNotes();
    // Comes last because the callback reads _dataFetcher and switches _notesStack; both have to be
    // set before the fetcher can report anything.
    _dataFetcher->initialize();
}

EmployeeDetailsScreen::~EmployeeDetailsScreen()
{
    // The fetcher's callback captures this screen, so it is disposed of while the members that
    // _showNotes uses still exist.
    _dataFetcher->dispose();
}

// The constructor drops the returned task; a QCoro coroutine starts at once and runs on without
// its handle. The screen can be deleted during either wait, so self is tested after each one
// before a member is touched.
QCoro::Task<> EmployeeDetailsScreen::prepareList()
{
    const QPointer<EmployeeDetailsScreen> self(this);
    const QPointer<Messenger> messenger;
    Json::Array roles = co_await GetListApi::getRoles(messenger);
    if (!self)
        co_return;
    Json::Array employees = co_await GetListApi::getEmployees(messenger);
    if (!self)
        co_return;
    _roles = std::move(roles);
    _employees = std::move(employees);
    _buildDetailsTab();
}

QString EmployeeDetailsScreen::getEmployeeName(const Json::Value &id) const
{
    return nameOf(_employees, Json::mapText(id));
}

// Null and a value that is no list both give an empty result. Order and duplicates of the ids are
// kept: [1, 9] with a roles list that holds only 1 as "Admin" gives "Admin", "N/A".
QStringList EmployeeDetailsScreen::getRoleNames(const Json::Value *ids) const
{
    QStringList names;
    if (const Json::Array *list = ids ? ids->if_array() : nullptr) {
        for (const Json::Value &id : *list)
            names.append(nameOf(_roles, Json::mapText(id)));
    }
    return names;
}

QString EmployeeDetailsScreen::returnSafe(const Json::Value *value)
{
    if (!value || value->is_null())
        return missing;
    return QString::fromStdString(Json::mapText(*value));
}

// The order of the entries is the layout: _buildDetailsTab stacks Left and Right entries as they
// come and opens a new pair of columns after a heading or a full-width entry. Everything is taken
// from the arguments, so the result depends on no screen state.
QList<EmployeeDetailItem> EmployeeDetailsScreen::detailItems(const Json::Object &employee, const Json::Array &roles,
                                                             const Json::Array &employees)
{
    using Kind = EmployeeDetailItem::Kind;
    using Place = EmployeeDetailItem::Place;
    const auto box = [&employee](Place place, const char *label, std::string_view key) {
        return EmployeeDetailItem{Kind::Box, place, QLatin1String(label), returnSafe(member(employee, key)), false};
    };
    const auto check = [&employee](Place place, const char *label, std::string_view key) {
        return EmployeeDetailItem{Kind::Check, place, QLatin1String(label), {}, Json::isOn(employee, key)};
    };
    const auto heading = [](const char *label) {
        return EmployeeDetailItem{Kind::Heading, Place::Full, QLatin1String(label), {}, false};
    };
    // Turns an id field of the record into an employee's name. An empty employees list is taken as
    // not fetched yet and gives "Loading..". A value that is no whole number gives "N/A" without a
    // search; otherwise the number is written out again, so the string "07" is looked up as "7".
    const auto person = [&](std::string_view key) {
        if (employees.empty())
            return loadingText;
        const std::optional<qint64> id = wholeNumber(member(employee, key));
        return id ? nameOf(employees, std::to_string(*id)) : missing;
    };

    QList<EmployeeDetailItem> items;
    items << box(Place::Full, "Models.Employee.name", "name");
    items << heading("Resources.Sections.contact_information");
    items << box(Place::Left, "Models.Employee.personal_phone", "personal_phone")
          << box(Place::Left, "Models.Employee.address", "address")
          << box(Place::Left, "Models.Employee.postal", "postal")
          << box(Place::Right, "Models.Employee.personal_email", "personal_email")
          << box(Place::Right, "Models.Employee.city", "city");
    items << heading("Resources.Sections.employee_pay_rate");
    items << check(Place::Left, "Models.Employee.active", "active")
          << box(Place::Left, "Models.Employee.start_date", "start_date")
          << check(Place::Right, "Models.Employee.Works_no_more", "Works_no_more");
    // The same place on the right holds the end date for someone who has left and the days off for
    // everyone else.
    if (Json::isOn(employee, "Works_no_more")) {
        items << box(Place::Right, "Models.Employee.end_date", "end_date");
    } else {
        // A list's text form comes with brackets, so "[1, 2]" is shown as "1, 2". "N/A" has none
        // and passes unchanged.
        QString days = returnSafe(member(employee, "days_off"));
        days.remove(QLatin1Char('[')).remove(QLatin1Char(']'));
        items << EmployeeDetailItem{Kind::Box, Place::Right, QStringLiteral("Models.Employee.days_off"), days, false};
    }
    items << heading("Resources.Sections.onlineAccess");
    items << check(Place::Left, "Models.Employee.remote_access", "remote_access")
          << check(Place::Left, "Models.Employee.enable_2_fa", "email_two_factor_enabled");
    // The user name is listed only while remote access is on; otherwise the right column of this
    // section stays empty.
    if (Json::isOn(employee, "remote_access"))
        items << box(Place::Right, "Models.Employee.username", "username");
    items << heading("Resources.Sections.employee_work_info");
    items << EmployeeDetailItem{Kind::Box, Place::Left, QStringLiteral("Models.Employee.manager"), person("manager"),
                                false}
          << box(Place::Left, "Models.Employee.email", "email")
          << EmployeeDetailItem{Kind::Box, Place::Right, QStringLiteral("Models.Employee.supervisor"),
                                person("supervisor"), false}
          << box(Place::Right, "Models.Customer.phone", "phone");
    // Stays at "Loading.." as long as the roles list is empty. With roles at hand, ids are joined
    // as names, for example "Admin, Driver", and a record without a list of roles gives an empty
    // box.
    QString roleText = loadingText;
    if (!roles.empty()) {
        QStringList names;
        if (const Json::Array *ids = Json::array(employee, "roles")) {
            for (const Json::Value &id : *ids)
                names.append(nameOf(roles, Json::mapText(id)));
        }
        roleText = names.join(QStringLiteral(", "));
    }
    items << EmployeeDetailItem{Kind::Box, Place::Full, QStringLiteral("Models.Employee.roles"), roleText, false};
    // A code such as "en" is shown as "EN"; missing and null give "N/A".
    const Json::Value *language = member(employee, "language");
    items << EmployeeDetailItem{
        Kind::Box, Place::Full, QStringLiteral("Models.User.language"),
        !language || language->is_null() ? missing : QString::fromStdString(Json::mapText(*language)).toUpper(), false};
    return items;
}

// Builds a complete new page from detailItems and swaps it into the scroll area, so it can be
// called again whenever the lists change. Pointers into the former page, namely _halfColumns and
// _detailsTab, are replaced in the same call because that page is deleted.
void EmployeeDetailsScreen::_buildDetailsTab()
{
    auto *tab = new QWidget;
    tab->setObjectName(QStringLiteral("detailsTab"));
    auto *column = new QVBoxLayout(tab);
    column->setContentsMargins(16, 16, 16, 16);
    column->setSpacing(12);

    // Two-column rows between the headings, each column stacked top to bottom
    // and 40 % of the window wide.
    _halfColumns.clear();
    // The two stacks of the pair that is currently open. They may be used only while paired is
    // true; a heading or a full-width entry closes the pair by resetting that flag.
    QVBoxLayout *left = nullptr;
    QVBoxLayout *right = nullptr;
    bool paired = false;
    const auto halfColumn = [&](QHBoxLayout *pair) {
        auto *half = new QWidget(tab);
        auto *stack = new QVBoxLayout(half);
        stack->setContentsMargins(0, 0, 0, 0);
        stack->setSpacing(12);
        stack->setAlignment(Qt::AlignTop);
        pair->addWidget(half, 0, Qt::AlignTop);
        _halfColumns.append(half);
        return stack;
    };
    // Opens a pair on demand, with a stretch between the halves that pushes them to the outer
    // edges. It goes into the column at the current position, hence below the heading added just
    // before.
    const auto startPair = [&] {
        auto *pair = new QHBoxLayout;
        pair->setSpacing(16);
        left = halfColumn(pair);
        pair->addStretch();
        right = halfColumn(pair);
        column->addLayout(pair);
        paired = true;
    };
    for (const EmployeeDetailItem &item : detailItems(_employee, _roles, _employees)) {
        QWidget *shown = nullptr;
        switch (item.kind) {
        case EmployeeDetailItem::Kind::Heading: {
            auto *label = new PlainLabel(translated(item.labelKey), tab);
            label->setObjectName(QStringLiteral("heading"));
            QFont font = label->font();
            font.setBold(true);
            font.setPixelSize(12);
            label->setFont(font);
            label->setStyleSheet(QStringLiteral("color: #9E9E9E;"));
            alignToLeadingEdge(label);
            column->addWidget(label);
            paired = false;
            // Continues the for loop, not the switch: a heading has no widget in shown, and the
            // code after the switch dereferences it.
            continue;
        }
        case EmployeeDetailItem::Kind::Box:
            shown = new CustomContainerBorder(ColorManager::gray, CrossAxisAlignment::start, translated(item.labelKey),
                                              boldValue(item.value, tab), std::nullopt, tab);
            break;
        case EmployeeDetailItem::Kind::Check: {
            auto *box = new QCheckBox(translated(item.labelKey), tab);
            box->setChecked(item.ticked);
            // The box only displays the record's state, so it takes no clicks. The style sheet
            // sets the indicator's colours explicitly, for the ticked state as well.
            box->setEnabled(false);
            box->setStyleSheet(QStringLiteral("QCheckBox::indicator { width: 16px; height: 16px; border: 2px solid "
                                              "#9E9E9E; border-radius: 3px; background: white; }"
                                              "QCheckBox::indicator:checked { border-color: %1; background: %1; }")
                                   .arg(ColorManager::mainColor.name()));
            shown = box;
            break;
        }
        }
        // Keeps the untranslated key on the widget, since the visible label depends on the
        // language.
        shown->setProperty("labelKey", item.labelKey);
        if (item.place == EmployeeDetailItem::Place::Full) {
            column->addWidget(shown);
            paired = false;
            continue;
        }
        // The first Left or Right entry after a heading opens the pair, and later ones reuse it.
        // In the contact section the phone opens it, address and postal stack below the phone, and
        // email and city go to the right.
        if (!paired)
            startPair();
        (item.place == EmployeeDetailItem::Place::Left ? left : right)->addWidget(shown);
    }
    column->addStretch();

    // The scroll area is made once and inserted at index 0, which keeps the details ahead of the
    // notes. Later calls exchange only its page, so the tabs and the selected one stay as they
    // are.
    if (!_detailsScroll) {
        _detailsScroll = new QScrollArea(_tabs);
        _detailsScroll->setWidgetResizable(true);
        _detailsScroll->setFrameShape(QFrame::NoFrame);
        _detailsScroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        _tabs->insertTab(0, _detailsScroll, translated(QStringLiteral("Models.FaxGroup.details")));
    }
    // The old page goes with the scroll area's exchange.
    _detailsScroll->setWidget(tab);
    _detailsTab = tab;
    // The new half columns have not been through a resize event, so they get their width here.
    _sizeHalfColumns();
}

// Sets the fixed width of each half column. It is measured on the top-level window, not on this
// widget, and the fraction is cut off: a window 411 wide gives 164.
void EmployeeDetailsScreen::_sizeHalfColumns()
{
    const int width = int(window()->width() * 0.4);
    for (QWidget *half : std::as_const(_halfColumns))
        half->setFixedWidth(width);
}

// Can run while _halfColumns is still empty; the loop in _sizeHalfColumns then does nothing.
void EmployeeDetailsScreen::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    _sizeHalfColumns();
}

// Builds the notes page once: a title row with the add button above a stack of four views.
// _showNotes later switches the stack and fills the cards, without building the page again.
void EmployeeDetailsScreen::_buildNotesTab()
{
    auto *tab = new QWidget(_tabs);
    tab->setObjectName(QStringLiteral("notesTab"));
    auto *page = new QVBoxLayout(tab);
    page->setContentsMargins(16, 16, 16, 0);
    page->setSpacing(12);

    auto *header = new QHBoxLayout;
    auto *title = new PlainLabel(translated(QStringLiteral("Resources.Labels.notes")), tab);
    title->setObjectName(QStringLiteral("notesTitle"));
    QFont bold = title->font();
    bold.setBold(true);
    bold.setPixelSize(18);
    title->setFont(bold);
    alignToLeadingEdge(title);
    header->addWidget(title, 1);
    _add = AppBarParts::iconButton(QStringLiteral("addNote"),
                                   QStringLiteral("assets/icons/duotone-icons/navigation/plus.svg"), 24, {32, 32},
                                   ColorManager::mainColor);
    _add->setParent(tab);
    connect(_add, &QToolButton::clicked, this, &EmployeeDetailsScreen::_openNoteForm);
    header->addWidget(_add);
    page->addLayout(header);

    // The order in which views are added fixes their indexes: spinner 0, busy 1, list 2, empty 3.
    // _showNotes and notesView rely on these numbers, so a new view belongs at the end or both
    // need changing.
    _notesStack = new QStackedWidget(tab);
    auto *spinner = new QWidget(_notesStack);
    auto *centred = new QVBoxLayout(spinner);
    centred->addWidget(new ProgressCircle(36, 4, ColorManager::mainColor, spinner), 0, Qt::AlignCenter);
    _notesStack->addWidget(spinner);
    QWidget *busy = rateLimitDialog(this);
    _notesStack->addWidget(busy);

    auto *scroll = new QScrollArea(_notesStack);
    scroll->setObjectName(QStringLiteral("notesList"));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    _notesList = new QWidget;
    _notesColumn = new QVBoxLayout(_notesList);
    _notesColumn->setContentsMargins(0, 0, 0, 16);
    _notesColumn->setSpacing(12);
    // This stretch stays the last item of the column and keeps a few cards at the top; _showNotes
    // inserts in front of it.
    _notesColumn->addStretch();
    scroll->setWidget(_notesList);
    _notesStack->addWidget(scroll);

    auto *empty = new QWidget(_notesStack);
    empty->setObjectName(QStringLiteral("notesEmpty"));
    auto *emptyColumn = new QVBoxLayout(empty);
    emptyColumn->addStretch();
    auto *mark = new PlainLabel(empty);
    mark->setPixmap(MaterialIcon::pixmap(MaterialIcon::note, 96, ColorManager::gray));
    emptyColumn->addWidget(mark, 0, Qt::AlignHCenter);
    auto *words = new QLabel(translated(QStringLiteral("Resources.Sections.empty")), empty);
    words->setTextFormat(Qt::PlainText);
    emptyColumn->addWidget(words, 0, Qt::AlignHCenter);
    emptyColumn->addStretch();
    _notesStack->addWidget(empty);

    page->addWidget(_notesStack, 1);
    _tabs->addTab(tab, translated(QStringLiteral("Resources.Labels.notes")));
}

int EmployeeDetailsScreen::notesView() const
{
    return _notesStack->currentIndex();
}

// Brings the notes tab in line with the fetcher. Loading is tested before the error, so a new
// attempt after a failure shows the spinner. In both cases it returns early and leaves the
// existing cards alone, hidden behind the other view.
void EmployeeDetailsScreen::_showNotes()
{
    const GenericDataFetcher &loader = *_dataFetcher;
    if (loader.loading()) {
        _notesStack->setCurrentIndex(0);
        return;
    }
    if (loader.error()) {
        _notesStack->setCurrentIndex(1);
        return;
    }
    // Deleting a card also takes it out of the layout, which leaves just the stretch. The list is
    // cleared right away so that noteCards returns no dangling pointers.
    qDeleteAll(_cards);
    _cards.clear();
    for (const Json::Value &element : loader.rows()) {
        const Json::Object *note = element.if_object();
        if (!note)
            continue;
        auto *card = new EmployeeNoteCard(*note, _notesList);
        connect(card->text(), &HtmlView::pictureTapped, this, &EmployeeDetailsScreen::_openImage);
        // The last index belongs to the stretch: with two cards the count is 3, so the third card
        // goes in at 2 and the fetcher's order is kept.
        _notesColumn->insertWidget(_notesColumn->count() - 1, card);
        _cards.append(card);
    }
    // Counts the cards rather than the rows, so rows that are no objects still lead to the empty
    // view.
    _notesStack->setCurrentIndex(_cards.isEmpty() ? 3 : 2);
}

// The form may outlive this screen, so the after-save action holds a guarded pointer to the
// fetcher instead of this. Without a navigator above the screen the click does nothing.
void EmployeeDetailsScreen::_openNoteForm()
{
    const QPointer<GenericDataFetcher> loader(_dataFetcher);
    if (Navigator *navigator = Navigator::of(this))
        navigator->open(new CreateNoteCreateScreen(_employee, [loader] { return refreshNotes(loader); }));
}

// Receives the address of the picture tapped in a card and opens a page for it; like the note
// form, it needs a navigator above the screen.
void EmployeeDetailsScreen::_openImage(const QString &address)
{
    if (Navigator *navigator = Navigator::of(this))
        navigator->open(new ImageDetailScreen(address));
}
