/*
 * Shows the outbox in three tabs, one per item state, and lets the user search, filter, run,
 * delete and reload its items. _loadQueue reads the items into _queueItems, and _redraw rebuilds
 * badges and pages from that list together with the search text and the two selected filters.
 * Input handlers change one of these fields and then call _redraw, while the actions that touch
 * storage run as coroutines and update the list or load it again afterwards. A coroutine can
 * outlive the screen, so each one that touches members after a wait first checks a QPointer to it.
 */
#include "modules/queue_control_panel/queue_control_panel_screen.h"

#include "core/translations/app_translations.h"
#include "modules/queue_control_panel/queue_item_card.h"
#include "platform/material_icon.h"
#include "platform/navigator.h"
#include "platform/progress_circle.h"
#include "platform/start_edge.h"
#include "shared/components/queue_views.h"
#include "shared/local/manager_queue.h"
#include "shared/local/queue_alert_service.h"
#include "shared/utilities/app_theme.h"
#include "widgets/text/plain_label.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLoggingCategory>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QTabBar>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <array>

Q_LOGGING_CATEGORY(lcQueuePanel, "orvane.queue.panel")

namespace {

// Doubles as the first choice in both filter lists and as the value that switches a filter off in
// _filterItems, so both places must use this same constant.
const QString all = QStringLiteral("All");

// The text is looked up once, when a widget is built; a label made from it keeps that text until
// it is built again.
QString label(const char *key)
{
    return AppTranslations::tr(QString::fromLatin1(key));
}

// What sets one tab apart: the item state it lists, its icon, the translation key of its title and
// the colour of its count badge.
struct TabDefinition {
    QString state;
    MaterialIcon::Glyph glyph;
    const char *label;
    QColor badge;
};

// The order here is the tab order. The constructor appends to _pages and _badges in the same
// order, so one index addresses the definition, the page and the badge of a tab.
const std::array<TabDefinition, 3> &tabDefinitions()
{
    // Built on the first call and kept for the rest of the run, so the returned reference and the
    // state strings taken from it stay valid.
    static const std::array<TabDefinition, 3> specs = {{
        {QueueStates::pending, MaterialIcon::pendingActions, "Resources.Selects.pending", QueueViews::orange},
        {QueueStates::done, MaterialIcon::checkCircle, "Resources.Selects.completed", QueueViews::green},
        {QueueStates::failed, MaterialIcon::errorOutline, "Resources.Tabs.failed", QueueViews::red},
    }};
    return specs;
}

// The badge starts without text or parent; the tab bar takes it over in the constructor and
// _redraw sets its number.
QLabel *badgeLabel(const QColor &color)
{
    auto *badge = new QLabel;
    badge->setObjectName(QStringLiteral("badge"));
    badge->setAlignment(Qt::AlignCenter);
    badge->setMinimumWidth(20);
    badge->setStyleSheet(QStringLiteral("background: %1; color: white; border-radius: 9px; padding: 1px 6px; "
                                        "font-size: 11px; font-weight: 600;")
                             .arg(color.name()));
    return badge;
}

} // namespace

// The result serves as the object name of the matching menu entry, so changing a string changes
// how that entry is found by name.
QString QueueControlPanelScreen::toString(_QueueAction action)
{
    switch (action) {
    case _QueueAction::filter: return QStringLiteral("_QueueAction.filter");
    case _QueueAction::refresh: return QStringLiteral("_QueueAction.refresh");
    case _QueueAction::clearDone: return QStringLiteral("_QueueAction.clearDone");
    }
    // Reached just for a value outside the enumerators. Leaving out a default case lets the
    // compiler warn when a new action is not handled above.
    return {};
}

// Builds all widgets before the first _redraw, because _redraw uses the spinner, the search area,
// the tabs, the badges and the refresh button without null checks.
QueueControlPanelScreen::QueueControlPanelScreen(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("queueControlPanelScreen"));
    setAutoFillBackground(true);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(_buildAppBar());

    _tabController = new QTabWidget(this);
    _tabController->setObjectName(QStringLiteral("tabs"));
    _tabController->setDocumentMode(true);
    for (const TabDefinition &tab : tabDefinitions()) {
        auto *scroll = new QScrollArea;
        scroll->setWidgetResizable(true);
        scroll->setFrameShape(QFrame::NoFrame);
        auto *page = new QWidget;
        page->setObjectName(QStringLiteral("page_") + tab.state);
        auto *list = new QVBoxLayout(page);
        list->setContentsMargins(16, 12, 16, 80); // room for the floating button
        list->setSpacing(12);
        scroll->setWidget(page);
        const int index =
            _tabController->addTab(scroll, MaterialIcon::icon(tab.glyph, 18, Qt::black), label(tab.label));
        QLabel *badge = badgeLabel(tab.badge);
        // The tab bar becomes the parent of the badge and thus owns it.
        _tabController->tabBar()->setTabButton(index, QTabBar::RightSide, badge);
        _pages.append(list);
        _badges.append(badge);
    }

    // The tabs already exist here but join the column later; the order of the addWidget calls puts
    // the search area above them.
    _searchArea = _buildSearch();
    column->addWidget(_searchArea);
    _spinner = new QWidget(this);
    auto *spinnerLayout = new QVBoxLayout(_spinner);
    spinnerLayout->addWidget(new ProgressCircle, 0, Qt::AlignCenter);
    // Spinner and tabs have the same stretch, and _redraw shows one while hiding the other, so
    // whichever is visible gets all the height left below the app bar and search area.
    column->addWidget(_spinner, 1);
    column->addWidget(_tabController, 1);

    // Kept out of the column layout so that it floats over the pages; _placeRefreshButton sets its
    // position by hand.
    _refreshButton = new QPushButton(MaterialIcon::icon(MaterialIcon::refresh, 20, Qt::white),
                                     label("Resources.Actions.view"), this);
    _refreshButton->setObjectName(QStringLiteral("reload"));
    _refreshButton->setCursor(Qt::PointingHandCursor);
    _refreshButton->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: white; border: none; "
                                                 "border-radius: 24px; padding: 12px 24px; font-weight: 600; }")
                                      .arg(QueueViews::blue.name()));
    connect(_refreshButton, &QPushButton::clicked, this, [this] { _loadQueue(); });

    _redraw();
    // The returned task is dropped on purpose: the coroutine starts at once, runs to its first
    // wait inside this call and finishes later from the event loop.
    _loadQueue();
}

QWidget *QueueControlPanelScreen::_buildAppBar()
{
    auto *bar = new QWidget(this);
    bar->setProperty("themeRole", "appBar");
    bar->setAttribute(Qt::WA_StyledBackground);
    bar->setFixedHeight(64);
    auto *row = new QHBoxLayout(bar);
    setStartEndMargins(row, 8, 0, 8, 0);
    row->setSpacing(8);
    const QColor iconColor = AppTheme::appBarTheme().iconColor;
    auto *back = new QToolButton(bar);
    back->setObjectName(QStringLiteral("back"));
    keepBackArrow(back, MaterialIcon::pixmap(MaterialIcon::arrowBack, 24, iconColor));
    back->setAutoRaise(true);
    // Looks up the navigator at the time of the click; without one the click does nothing.
    connect(back, &QToolButton::clicked, this, [this] {
        if (Navigator *navigator = Navigator::of(this))
            navigator->close(this);
    });
    row->addWidget(back);
    row->addWidget(MaterialIcon::label(MaterialIcon::tune, 24, QueueViews::blue, bar));
    auto *title = new PlainLabel(label("Models.FileManager.actions"), bar);
    title->setObjectName(QStringLiteral("title"));
    title->setProperty("themeRole", "appBarTitle");
    row->addWidget(title, 1);

    auto *menuButton = new QToolButton(bar);
    menuButton->setObjectName(QStringLiteral("actionsMenu"));
    menuButton->setToolTip(label("Models.FileManager.actions"));
    menuButton->setIcon(MaterialIcon::icon(MaterialIcon::moreVert, 24, iconColor));
    menuButton->setAutoRaise(true);
    menuButton->setPopupMode(QToolButton::InstantPopup);
    menuButton->setStyleSheet(QStringLiteral("QToolButton::menu-indicator { image: none; }"));
    // setMenu does not take ownership, so the button is made the parent to have the menu deleted
    // along with it.
    auto *menu = new QMenu(menuButton);
    const std::array<std::pair<_QueueAction, MaterialIcon::Glyph>, 3> entries = {{
        {_QueueAction::filter, MaterialIcon::filterList},
        {_QueueAction::refresh, MaterialIcon::refresh},
        {_QueueAction::clearDone, MaterialIcon::deleteIcon},
    }};
    for (const auto &[action, glyph] : entries) {
        QAction *entry = menu->addAction(MaterialIcon::icon(glyph, 20, Qt::black), QString());
        entry->setObjectName(toString(action));
        // The init capture copies the action, because the loop's binding is gone when the entry is
        // triggered.
        connect(entry, &QAction::triggered, this, [this, action = action] { _onAction(action); });
    }
    menuButton->setMenu(menu);
    row->addWidget(menuButton);
    return bar;
}

QWidget *QueueControlPanelScreen::_buildSearch()
{
    auto *area = new QWidget(this);
    auto *column = new QVBoxLayout(area);
    column->setContentsMargins(16, 12, 16, 4);
    column->setSpacing(4);
    _searchController = new QLineEdit(area);
    _searchController->setObjectName(QStringLiteral("search"));
    _searchController->setPlaceholderText(label("Models.Ticket.text_search"));
    _searchController->addAction(MaterialIcon::icon(MaterialIcon::search, 20, QueueViews::grey),
                                 QLineEdit::LeadingPosition);
    _searchController->setClearButtonEnabled(true);
    // Filters on each change of the text, including the clear button. This works on the loaded
    // list and does not read storage again.
    connect(_searchController, &QLineEdit::textChanged, this, [this](const QString &text) {
        _searchQuery = text;
        _redraw();
    });
    column->addWidget(_searchController);
    // Tells the user what the search covers; keep it in step with the three fields that
    // _filterItems compares.
    auto *helper =
        new PlainLabel(QStringList{label("Models.PolicyModule.module"), label("Models.ActualTimeSheet.action"),
                                   label("Models.CustomerInvoiceTemplate.body")}
                           .join(QStringLiteral(" - ")),
                       area);
    helper->setObjectName(QStringLiteral("searchHelper"));
    helper->setStyleSheet(QStringLiteral("color: #757575; font-size: 12px;"));
    column->addWidget(helper);
    return area;
}

// Takes effect at once. A model that no loaded item has leaves the pages empty, unless it is the
// "All" value; the badges do not change.
void QueueControlPanelScreen::setSelectedModel(const QString &model)
{
    _selectedModel = model;
    _redraw();
}

void QueueControlPanelScreen::setSelectedAction(const QString &action)
{
    _selectedAction = action;
    _redraw();
}

// Replaces the whole list with what storage returns. Pages are cleared and the spinner shown while
// it waits, then _redraw fills them again.
QCoro::Task<> QueueControlPanelScreen::_loadQueue()
{
    const QPointer<QueueControlPanelScreen> self(this);
    _isLoading = true;
    _redraw();
    Result<QList<QueueItem>> items = co_await QueueSystem::getAllItems();
    // The screen may have been destroyed during the wait; from here on members may be touched just
    // because this check passed.
    if (!self)
        co_return;
    QList<QueueItem> loaded;
    if (items)
        loaded = std::move(items).value();
    else
        qCWarning(lcQueuePanel).noquote() << "The outbox cannot be read:" << items.error();
    // Newest first. Items with equal creation times keep the order in which storage returned them,
    // so they do not swap places between reloads.
    std::stable_sort(loaded.begin(), loaded.end(),
                     [](const QueueItem &a, const QueueItem &b) { return a.createdAt > b.createdAt; });
    _queueItems = std::move(loaded);
    _isLoading = false;
    _redraw();
}

// An item must pass all tests: the tab's state, the search text in at least one of three fields,
// and both filters. With the search "inv" and the model filter "Task", a Task item whose body
// contains "Invoice" is shown, while an item of model "Invoice" is not.
QList<QueueItem> QueueControlPanelScreen::_filterItems(const QString &state) const
{
    QList<QueueItem> shown;
    for (const QueueItem &item : _queueItems) {
        if (item.state != state)
            continue;
        const bool found = _searchQuery.isEmpty() || item.model.contains(_searchQuery, Qt::CaseInsensitive) ||
                           item.action.contains(_searchQuery, Qt::CaseInsensitive) ||
                           item.shownBody().contains(_searchQuery, Qt::CaseInsensitive);
        if (found && (_selectedModel == all || _selectedModel == item.model) &&
            (_selectedAction == all || _selectedAction == item.action))
            shown.append(item);
    }
    return shown;
}

// "All", then each distinct value in the order of the loaded list.
QStringList QueueControlPanelScreen::_distinct(QString QueueItem::*field) const
{
    // For items with the models Task, Lead, Task this yields All, Task, Lead. Since the list is
    // sorted, values from newer items come first.
    QStringList values{all};
    for (const QueueItem &item : _queueItems) {
        if (!values.contains(item.*field))
            values.append(item.*field);
    }
    return values;
}

// Draws on the items of all states, so a model can be offered that has no item in the tab now
// open.
QStringList QueueControlPanelScreen::_availableModels() const
{
    return _distinct(&QueueItem::model);
}

QStringList QueueControlPanelScreen::_availableActions() const
{
    return _distinct(&QueueItem::action);
}

// Brings the widgets in line with the fields; call it after changing _isLoading, _queueItems, the
// search text or a filter. It rebuilds all three pages, not just the visible one.
void QueueControlPanelScreen::_redraw()
{
    _spinner->setVisible(_isLoading);
    _searchArea->setVisible(!_isLoading);
    _tabController->setVisible(!_isLoading);
    _placeRefreshButton();
    for (int tab = 0; tab < int(tabDefinitions().size()); ++tab) {
        const QString &state = tabDefinitions()[tab].state;
        // Counts before search and filters apply: with 3 pending items of which the search matches
        // 1, the badge reads 3 and the page holds one card.
        const auto count = std::count_if(_queueItems.begin(), _queueItems.end(),
                                         [&state](const QueueItem &item) { return item.state == state; });
        _badges[tab]->setText(QString::number(count));
        _badges[tab]->setVisible(count != 0);
        _fillPage(tab, state);
    }
}

// Rebuilds one page from nothing, so no card survives a redraw and state kept in a card would be
// lost.
void QueueControlPanelScreen::_fillPage(int tab, const QString &state)
{
    QVBoxLayout *list = _pages[tab];
    // takeAt hands over the layout item, so both it and its widget must be deleted here. A stretch
    // has no widget, and deleting the null pointer does nothing. The loop ends when takeAt returns
    // null.
    while (QLayoutItem *entry = list->takeAt(0)) {
        delete entry->widget();
        delete entry;
    }
    if (_isLoading)
        return;
    const QList<QueueItem> shown = _filterItems(state);
    if (shown.isEmpty()) {
        auto *empty = new QWidget;
        empty->setObjectName(QStringLiteral("empty"));
        auto *column = new QVBoxLayout(empty);
        column->addWidget(MaterialIcon::label(MaterialIcon::inbox, 64, QueueViews::grey, empty), 0, Qt::AlignHCenter);
        auto *text = new PlainLabel(QStringLiteral("No %1 items").arg(state), empty);
        text->setObjectName(QStringLiteral("emptyText"));
        text->setAlignment(Qt::AlignCenter);
        text->setStyleSheet(QStringLiteral("color: #757575; font-size: 15px;"));
        column->addWidget(text);
        // Equal stretches above and below centre the message vertically.
        list->addStretch();
        list->addWidget(empty);
        list->addStretch();
        return;
    }
    // Read once per fill, so that all cards of the page are given the same moment.
    const QueueTime now = QueueAlertService::now();
    for (const QueueItem &item : shown) {
        auto *card = new QueueItemCard(item, now);
        // The lambda holds its own copy of the item, so a click does not depend on _queueItems,
        // which a reload replaces.
        connect(card, &QueueItemCard::executeRequested, this, [this, item] { _executeItem(item); });
        connect(card, &QueueItemCard::deleteRequested, this, [this, item] { _deleteItem(item); });
        list->addWidget(card);
    }
    // Takes up the spare height, so that a few cards stay at the top instead of spreading over the
    // page.
    list->addStretch();
}

void QueueControlPanelScreen::_onAction(_QueueAction action)
{
    switch (action) {
    case _QueueAction::filter: _buildFilterSheet(); break;
    case _QueueAction::refresh: _loadQueue(); break;
    case _QueueAction::clearDone: _clearDone(); break;
    }
}

// A choice in either list applies immediately through its setter, with the pages redrawn behind
// the sheet. Confirm therefore just closes the sheet, while reset puts both filters back to "All"
// first.
void QueueControlPanelScreen::_buildFilterSheet()
{
    Navigator *navigator = Navigator::of(this);
    if (!navigator)
        return;
    auto *sheet = new QWidget;
    sheet->setObjectName(QStringLiteral("filterSheet"));
    sheet->setAutoFillBackground(true);
    auto *column = new QVBoxLayout(sheet);
    column->setContentsMargins(20, 20, 20, 20);
    column->setSpacing(12);
    auto *title = new PlainLabel(label("Models.ListPolicies.filters"), sheet);
    QFont bold = title->font();
    bold.setPixelSize(18);
    bold.setWeight(QFont::DemiBold);
    title->setFont(bold);
    column->addWidget(title);

    // The sheet is a separate widget, so its handlers check that the screen still exists before
    // calling into it.
    const QPointer<QueueControlPanelScreen> self(this);
    const auto dropDown = [&](const char *key, const QStringList &choices, const QString &chosen, const QString &name,
                              void (QueueControlPanelScreen::*set)(const QString &)) {
        column->addWidget(new PlainLabel(label(key), sheet));
        auto *box = new QComboBox(sheet);
        box->setObjectName(name);
        box->addItems(choices);
        // Chosen before the signal is connected, so opening the sheet does not call the setter.
        // With the choices All, Task, Lead and Lead chosen, the index is 2.
        box->setCurrentIndex(std::max(0, int(choices.indexOf(chosen))));
        // Captures by value, because this function has returned by the time the user picks an
        // entry. The sheet is the context object, so the connection ends with it.
        connect(box, &QComboBox::currentTextChanged, sheet, [self, set](const QString &text) {
            if (self)
                (self.data()->*set)(text);
        });
        column->addWidget(box);
    };
    dropDown("Models.PolicyModule.module", _availableModels(), _selectedModel, QStringLiteral("modelFilter"),
             &QueueControlPanelScreen::setSelectedModel);
    dropDown("Models.ActualTimeSheet.action", _availableActions(), _selectedAction, QStringLiteral("actionFilter"),
             &QueueControlPanelScreen::setSelectedAction);

    auto *buttons = new QHBoxLayout;
    auto *reset = new QPushButton(label("Resources.Actions.reset"), sheet);
    reset->setObjectName(QStringLiteral("reset"));
    reset->setProperty("variant", "outlined");
    auto *confirm = new QPushButton(label("Resources.Actions.confirm"), sheet);
    confirm->setObjectName(QStringLiteral("confirm"));
    buttons->addWidget(reset, 1);
    buttons->addWidget(confirm, 1);
    column->addLayout(buttons);
    const QPointer<Navigator> owner(navigator);
    connect(reset, &QPushButton::clicked, sheet, [self, owner, sheet] {
        if (self) {
            // Writes the fields directly instead of using the two setters, which would redraw the
            // pages twice.
            self->_selectedModel = all;
            self->_selectedAction = all;
            self->_redraw();
        }
        if (owner)
            owner->close(sheet);
    });
    connect(confirm, &QPushButton::clicked, sheet, [owner, sheet] {
        if (owner)
            owner->close(sheet);
    });
    RouteOptions options;
    options.kind = RouteKind::BottomSheet;
    navigator->open(sheet, options);
}

// Takes the item by value so that the coroutine has its own copy across the waits. Afterwards it
// reloads the list from storage instead of adjusting it, so the spinner shows again.
QCoro::Task<> QueueControlPanelScreen::_executeItem(QueueItem item)
{
    const QPointer<QueueControlPanelScreen> self(this);
    const QPointer<QObject> owner(this);
    co_await QueueViews::executeItem(std::move(item), owner);
    if (!self)
        co_return;
    co_await _loadQueue();
}

// Asks first, then deletes from storage, and drops the item from the screen last. If the user
// declines or storage reports an error, the list stays as it was.
QCoro::Task<> QueueControlPanelScreen::_deleteItem(QueueItem item)
{
    const QPointer<QueueControlPanelScreen> self(this);
    const QString deleteLabel = label("Resources.Actions.delete");
    // Passing the three values in one call fills the places in a single pass, so a "%" followed by
    // a digit in a model name is not replaced again. Delete, Task and update give "Delete Task
    // update".
    const QString question = QStringLiteral("%1 %2 %3").arg(deleteLabel, item.model, item.action);
    const QString cancel = label("Resources.Actions.cancel");
    const bool confirmed = co_await QueueViews::askToConfirm(this, deleteLabel, question, cancel, deleteLabel);
    if (!self || !confirmed)
        co_return;
    const QString id = item.id;
    const Status deleted = co_await QueueSystem::deleteItem(id);
    // Checked again because the screen can also disappear during this second wait.
    if (!self)
        co_return;
    if (!deleted) {
        qCWarning(lcQueuePanel).noquote() << "Outbox item" << item.id << "not removed:" << deleted.error();
        co_return;
    }
    // Finds the item by id, not by position, since the list may have been reloaded or reordered
    // during the waits.
    _queueItems.removeIf([&item](const QueueItem &loaded) { return loaded.id == item.id; });
    _redraw();
    QueueViews::showBar(QStringLiteral("%1 %2").arg(item.model, deleteLabel), QueueViews::blue);
    qCDebug(lcQueuePanel).noquote() << "Item deleted:" << item.id;
}

// Counts in the loaded list, not in storage, and asks nothing when it holds no done items.
QCoro::Task<> QueueControlPanelScreen::_clearDone()
{
    const auto doneCount = std::count_if(_queueItems.begin(), _queueItems.end(),
                                         [](const QueueItem &item) { return item.state == QueueStates::done; });
    if (doneCount == 0)
        co_return;
    const int count = int(doneCount);
    co_await _deleteAll(count);
}

// doneCount serves just the closing message; which items go is decided by storage and by the state
// test below.
QCoro::Task<> QueueControlPanelScreen::_deleteAll(int doneCount)
{
    const QPointer<QueueControlPanelScreen> self(this);
    const QString title = label("Resources.Actions.delete") + QLatin1Char(' ') + label("Resources.Actions.all");
    const QString noText;
    const QString cancel = label("Resources.Actions.cancel");
    const bool confirmed = co_await QueueViews::askToConfirm(this, title, noText, cancel, title);
    if (!self || !confirmed)
        co_return;
    const Status cleared = co_await QueueSystem::clearByState();
    if (!self)
        co_return;
    if (!cleared) {
        qCWarning(lcQueuePanel).noquote() << "Done items not removed:" << cleared.error();
        co_return;
    }
    // Mirrors the deletion in the loaded list, which avoids another read and the spinner that
    // comes with it.
    _queueItems.removeIf([](const QueueItem &item) { return item.state == QueueStates::done; });
    _redraw();
    QueueViews::showBar(QStringLiteral("%1 done items removed").arg(doneCount), QueueViews::blue);
    qCDebug(lcQueuePanel) << "Deleted all done items";
}

void QueueControlPanelScreen::resizeEvent(QResizeEvent *event)
{
    // The base class call comes first; the button is then moved by hand, because no layout does
    // it.
    QWidget::resizeEvent(event);
    _placeRefreshButton();
}

void QueueControlPanelScreen::_placeRefreshButton()
{
    const QSize hint = _refreshButton->sizeHint();
    // At least 200 wide, but leaving 16 on each side. With a hint of 150, a screen 400 wide gives
    // a width of 200 at x 100, and one 180 wide gives 148 at x 16. The inner maximum keeps the
    // width from going negative on a very narrow screen.
    const int width = std::min(std::max(hint.width(), 200), std::max(this->width() - 32, 0));
    _refreshButton->setGeometry((this->width() - width) / 2, height() - hint.height() - 16, width, hint.height());
    // Keeps the button above its sibling widgets, which would otherwise be able to cover it.
    _refreshButton->raise();
}
