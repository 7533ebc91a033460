/*
 * Shows one SMS conversation with a reply field, and a drawer in which its status and owner can be
 * changed. The constructor reads the record into members, builds the page and starts the employee
 * loads, whose tickets decide which answer is shown. The drawer's assignment section is rebuilt
 * from _loading, _employees, _status and _selectedAssignTo whenever these loads change something,
 * and a pick in it goes straight to the server through edit. A successful reply and a back request
 * both call the refresh callback before leaving, with _closing making sure that this happens once.
 */
#include "modules/fax_sms/smschat_details_screen.h"

#include "Api/sync_stream_manager.h"
#include "core/translations/app_translations.h"
#include "modules/fax_sms/sms_chat_records.h"
#include "modules/fax_sms/sms_message_list.h"
#include "modules/fax_sms/smschat_create_screen.h"
#include "platform/material_icon.h"
#include "platform/navigator.h"
#include "platform/progress_circle.h"
#include "shared/network/color_manager.h"
#include "shared/utilities/messenger.h"
#include "widgets/formFields/enter_submits.h"
#include "widgets/text/plain_label.h"

#include <QComboBox>
#include <QEasingCurve>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QStandardItemModel>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <QVariantAnimation>

using namespace std::chrono_literals;

namespace {

const QColor panelGrey = QColor::fromRgba(0xFFF5F5F5);

QString translated(const char *key)
{
    return AppTranslations::tr(QLatin1String(key));
}

QToolButton *iconButton(MaterialIcon::Glyph glyph, const QColor &colour, const char *name, QWidget *parent)
{
    auto *button = new QToolButton(parent);
    button->setObjectName(QLatin1String(name));
    button->setAutoRaise(true);
    button->setIconSize(QSize(24, 24));
    button->setIcon(MaterialIcon::icon(glyph, 24, colour));
    button->setCursor(Qt::PointingHandCursor);
    return button;
}

// The status options of the drawer: no "Spam".
QList<Json::Object> statusOptions()
{
    // The ids are strings because the box finds the current status by comparing text. A record
    // with a status outside these three shows the un-selected entry.
    return {Json::Object{{"id", "0"}, {"name", "New"}}, Json::Object{{"id", "10"}, {"name", "Active"}},
            Json::Object{{"id", "20"}, {"name", "Finished"}}};
}

// The drawer's panel, asking for its own width.
class DrawerPanel : public QWidget {
public:
    // setFixedWidth limits the width but does not change the size hint, so the hint is overridden
    // to give the same width to whoever lays the drawer out by it.
    QSize sizeHint() const override { return {SmschatDetailsScreen::drawerWidth, QWidget::sizeHint().height()}; }
};

} // namespace

// Takes the record over and reads from that copy from then on. An owner or status the record lacks
// leaves its member as it was, and the drawer then finds no entry to select for an unset one.
SmschatDetailsScreen::SmschatDetailsScreen(Json::Object record, std::function<void()> refreshCb, QWidget *parent)
    : QWidget(parent), _record(std::move(record)), _refreshCb(std::move(refreshCb))
{
    setObjectName(QStringLiteral("SmschatDetailsScreen"));
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(QStringLiteral("SmschatDetailsScreen { background: white; }"));
    // Lets the screen itself take the keyboard focus, which it needs to receive Escape and Back in
    // keyPressEvent.
    setFocusPolicy(Qt::StrongFocus);
    _id = SmsChat::textOf(_record, "id");
    if (Json::object(_record, "employee"))
        if (const QString owner = SmsChat::textOf(*Json::object(_record, "employee"), "id"); !owner.isEmpty())
            _selectedAssignTo = owner;
    if (const QString status = SmsChat::textOf(_record, "status"); !status.isEmpty())
        _status = status;

    auto *page = new QVBoxLayout(this);
    page->setContentsMargins(0, 0, 0, 0);
    page->setSpacing(0);

    auto *bar = new QWidget(this);
    bar->setObjectName(QStringLiteral("appBar"));
    bar->setFixedHeight(56);
    bar->setAttribute(Qt::WA_StyledBackground);
    bar->setStyleSheet(QStringLiteral("#appBar { background: %1; }").arg(ColorManager::mainColorDark.name()));
    auto *barRow = new QHBoxLayout(bar);
    barRow->setContentsMargins(8, 0, 8, 0);
    _close = iconButton(MaterialIcon::close, Qt::white, "close", bar);
    // This button leaves directly and does not run _refreshCb, unlike requestBack.
    connect(_close, &QToolButton::clicked, this, [this] { _leave(); });
    barRow->addWidget(_close);
    // A client_name that is absent or not a string, such as null, shows as N/A.
    const Json::Value *name = _record.if_contains("client_name");
    auto *title =
        new PlainLabel(name && name->is_string() ? Json::toQString(name->get_string()) : QStringLiteral("N/A"), bar);
    title->setObjectName(QStringLiteral("title"));
    // The name comes from the record and is shown literally, even if it contains markup.
    title->setTextFormat(Qt::PlainText);
    title->setStyleSheet(QStringLiteral("color: white; font-size: 18px;"));
    barRow->addWidget(title, 1);
    _more = iconButton(MaterialIcon::moreVert, Qt::white, "more", bar);
    connect(_more, &QToolButton::clicked, this, [this] { openDrawer(); });
    barRow->addWidget(_more);
    page->addWidget(bar);

    _messages = new SmsMessageList(Json::array(_record, "chatmsgs"), this);
    page->addWidget(_messages, 1);
    page->addWidget(_buildMessageInputField());

    // Side by side, none awaited.
    _loadEmployeesFromCache();
    _listenForEmployeeUpdates();
    // Starts after the stored read and so holds the higher ticket: with read 1 and fetch 2, stored
    // rows arriving after the fetched ones are dropped.
    fetchEmployees();
    // Neither awaited nor checked; the screen opens the same way whatever comes of it.
    SmsChat::markAsRead(_id);
    // Deferred to the event loop, so the scroll starts after the constructor is done and not while
    // the page is still being put together. With this as context, the call is dropped if the
    // screen is gone by then.
    QTimer::singleShot(0, this, [this] { _scrollToEnd(); });
}

// The drawer is created without this screen as its parent, so Qt would not delete it together with
// the screen.
SmschatDetailsScreen::~SmschatDetailsScreen()
{
    if (_drawer)
        _drawer->deleteLater();
}

QString SmschatDetailsScreen::getStatusText(const Json::Object &message)
{
    return AppTranslations::tr(SmsChat::messageStatusKey(message));
}

// Stored rows end the loading state even while the fetch is still running, so the drawer can be
// used with them in the meantime. Without stored rows, or with a newer answer already shown,
// _loading is left for the fetch to settle.
QCoro::Task<> SmschatDetailsScreen::_loadEmployeesFromCache()
{
    const QPointer<SmschatDetailsScreen> self(this);
    const int ticket = _answers.start();
    std::optional<QList<Json::Object>> rows = co_await SmsPhoneLists::readStored(SmsPhoneLists::List::Employees);
    if (self && rows && _take(ticket, std::move(*rows)))
        _loading = false;
    if (self)
        _showAssignment();
}

// Tests the model itself because SmsPhoneLists::refetchedBy covers only the lists of the new-SMS
// screen, and Employees is not among them.
void SmschatDetailsScreen::_listenForEmployeeUpdates()
{
    connect(&SyncStreamManager::instance(), &SyncStreamManager::dataUpdates, this, [this](const Json::Object &event) {
        const Json::Value *model = event.if_contains("model");
        if (model && model->is_string() && model->get_string() == "Employee")
            fetchEmployees();
    });
}

// Only swaps the rows and does not redraw. The callers settle _loading first and then call
// _showAssignment, which would otherwise draw the progress circle once more.
bool SmschatDetailsScreen::_take(int ticket, QList<Json::Object> rows)
{
    // An answer older than the one shown is dropped.
    if (!_answers.take(ticket))
        return false;
    _employees = std::move(rows);
    return true;
}

// Fetches the employees, redraws the drawer's section and stores the rows if they were taken.
// Updates can start several fetches at once, so both the rows and the loading state are guarded by
// the ticket.
QCoro::Task<> SmschatDetailsScreen::fetchEmployees()
{
    const QPointer<SmschatDetailsScreen> self(this);
    const int ticket = _answers.start();
    _newestFetch = ticket;
    _loading = true;
    // Puts the progress circle into an open drawer before the wait begins.
    _showAssignment();
    std::optional<QList<Json::Object>> rows = co_await SmsPhoneLists::fetch(SmsPhoneLists::List::Employees);
    if (!self)
        co_return;
    // _take gets a copy, because the rows are needed again for the store.
    const bool taken = rows && _take(ticket, *rows);
    // A fetch that brings no rows ends the loading only if it is the newest. With fetches 2 and 3
    // running, a failure of 2 leaves the circle to 3, while a success of 2 shows its rows at once.
    // Without the second test, a failure of the newest fetch would leave the circle turning.
    if (taken || ticket == _newestFetch)
        _loading = false;
    _showAssignment();
    // Dropped rows are not stored, so an old answer cannot replace a newer stored one. No member
    // is used after this point.
    if (taken)
        co_await SmsPhoneLists::store(SmsPhoneLists::List::Employees, std::move(*rows));
}

// Runs the scroll bar from its present value to its maximum within one second. The end is read
// once at the start, so rows added during the run would not move it.
void SmschatDetailsScreen::_scrollToEnd()
{
    // The rows are laid out first, so the end is known.
    _messages->doItemsLayout();
    QScrollBar *bar = _messages->verticalScrollBar();
    auto *animation = new QVariantAnimation(this);
    animation->setDuration(1000);
    animation->setEasingCurve(QEasingCurve::InOutCubic);
    animation->setStartValue(bar->value());
    animation->setEndValue(bar->maximum());
    // The bar is the context object, so the connection ends with it and the lambda cannot reach a
    // deleted bar.
    connect(animation, &QVariantAnimation::valueChanged, bar,
            [bar](const QVariant &value) { bar->setValue(value.toInt()); });
    // The animation deletes itself when it stops, so no pointer to it is kept.
    animation->start(QAbstractAnimation::DeleteWhenStopped);
}

// Takes the widths from the window and not from this widget. A window 1000 wide gives bubbles of
// up to 700 and 300 each for status and time. The multiplication comes first because 7 / 10 alone
// would be 0 in whole numbers.
void SmschatDetailsScreen::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // A bubble takes at most 70 % of the window, its status and time 30 % each.
    _messages->setWidths(window()->width() * 7 / 10, window()->width() * 3 / 10);
}

QWidget *SmschatDetailsScreen::_buildMessageInputField()
{
    auto *box = new QWidget(this);
    box->setObjectName(QStringLiteral("replyRow"));
    auto *row = new QHBoxLayout(box);
    row->setContentsMargins(12, 8, 12, 12);
    row->setSpacing(8);
    _reply = new QPlainTextEdit(box);
    _reply->setObjectName(QStringLiteral("reply"));
    _reply->setPlaceholderText(translated("Models.SmsForm.message"));
    _reply->setTabChangesFocus(true);
    // In the one-line state long text runs on sideways; together with the hidden vertical bar this
    // keeps the field a single row.
    _reply->setLineWrapMode(QPlainTextEdit::NoWrap);
    _reply->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    _reply->setStyleSheet(QStringLiteral("QPlainTextEdit { border: 1.5px solid %1; border-radius: 8px; "
                                         "padding: 4px 8px; background: white; color: black; }")
                              .arg(ColorManager::primaryBTNColorYellow.name()));
    // Reads the font metrics on each call, so it follows the font then in use. With a line spacing
    // of 16 and a document margin of 4, one line gives 16 + 8 + 14 = 38 pixels. The click handler
    // below keeps its own copy of this lambda.
    const auto heightOf = [this](int lines) {
        return lines * _reply->fontMetrics().lineSpacing() + int(_reply->document()->documentMargin() * 2) + 14;
    };
    _reply->setFixedHeight(heightOf(1));
    _resize = new QVariantAnimation(this);
    _resize->setDuration(1000);
    // Animates the fixed height, so the row's layout gives the field exactly the height of each
    // step.
    connect(_resize, &QVariantAnimation::valueChanged, _reply,
            [this](const QVariant &height) { _reply->setFixedHeight(height.toInt()); });
    row->addWidget(_reply, 1);

    _size = iconButton(MaterialIcon::keyboardArrowUp, ColorManager::mainColor, "lines", box);
    // Switches between one line and enlargedLines. Stopping first and starting from the present
    // height lets a click during a running animation turn it round without a jump. _lines is
    // switched before the wrap mode, scroll bar, icon and end height, which all follow from its
    // new value.
    connect(_size, &QToolButton::clicked, this, [this, heightOf] {
        _resize->stop();
        _resize->setStartValue(_reply->height());
        _lines = _lines == 1 ? enlargedLines : 1;
        _reply->setLineWrapMode(_lines == 1 ? QPlainTextEdit::NoWrap : QPlainTextEdit::WidgetWidth);
        _reply->setVerticalScrollBarPolicy(_lines == 1 ? Qt::ScrollBarAlwaysOff : Qt::ScrollBarAsNeeded);
        _size->setIcon(MaterialIcon::icon(_lines == 1 ? MaterialIcon::keyboardArrowUp : MaterialIcon::keyboardArrowDown,
                                          24, ColorManager::mainColor));
        _resize->setEndValue(heightOf(_lines));
        _resize->start();
    });
    row->addWidget(_size, 0, Qt::AlignBottom);

    _send = iconButton(MaterialIcon::send, Qt::white, "send_button", box);
    _send->setStyleSheet(QStringLiteral("QToolButton { background: %1; border-radius: 18px; padding: 6px; }")
                             .arg(ColorManager::mainColor.name()));
    // The field starts empty; the textChanged handler below shows the button as soon as there is
    // text.
    _send->hide();
    connect(_send, &QToolButton::clicked, this, [this] { sendMessage(); });
    // sendMessage does not test for an empty text, and Enter works while the button is hidden, so
    // the test is made here.
    enterSubmits(_reply, [this] {
        if (!_reply->toPlainText().isEmpty())
            sendMessage();
    });
    row->addWidget(_send, 0, Qt::AlignBottom);
    connect(_reply, &QPlainTextEdit::textChanged, this,
            [this] { _send->setVisible(!_reply->toPlainText().isEmpty()); });
    return box;
}

// Sends the reply and leaves the screen when it went through. _sending is set before the wait, so
// a second Enter or click during it does nothing.
QCoro::Task<> SmschatDetailsScreen::sendMessage()
{
    if (_sending || _closing)
        co_return;
    const QPointer<SmschatDetailsScreen> self(this);
    _sending = true;
    // These are copies, so what is being sent does not depend on the screen, which can be closed
    // during the wait.
    const QString id = _id;
    const QString from = SmsChat::textOf(_record, "client_phone");
    const QString to = SmsChat::textOf(_record, "org_phone");
    const QString text = _reply->toPlainText();
    const bool sent = co_await SmsChat::sendReply(id, from, to, text);
    // After the wait the screen may be gone, so this test comes before any member is used.
    if (!self)
        co_return;
    _sending = false;
    // A refused or failed reply keeps its text for another try.
    if (!sent) {
        Messenger::show(nullptr, SmschatCreateScreen::failedBar());
        co_return;
    }
    // Set before the callback and _leave, so a back request that arrives meanwhile neither
    // refreshes nor closes a second time.
    _closing = true;
    if (_refreshCb)
        _refreshCb();
    _leave();
}

// The way out for Escape, the Back key and the mouse's back button. The callback runs even when
// nothing was sent, and before _leave, while the screen is still open. An empty callback is
// skipped, as calling one would throw.
void SmschatDetailsScreen::requestBack()
{
    if (_closing)
        return;
    _closing = true;
    if (_refreshCb)
        _refreshCb();
    _leave();
}

void SmschatDetailsScreen::keyPressEvent(QKeyEvent *event)
{
    // A focused child sees the key first; it gets here only if the child lets it through.
    // Returning without the base call keeps the event accepted, so it does not travel on to the
    // parent.
    if (event->key() == Qt::Key_Escape || event->key() == Qt::Key_Back) {
        requestBack();
        return;
    }
    QWidget::keyPressEvent(event);
}

void SmschatDetailsScreen::mouseReleaseEvent(QMouseEvent *event)
{
    // Acts on the release of the button, and like the keys above does not pass the event on.
    if (event->button() == Qt::BackButton) {
        requestBack();
        return;
    }
    QWidget::mouseReleaseEvent(event);
}

// Closes the drawer before the screen it belongs to, so it is not left open over the page below.
// Without a Navigator around the screen nothing happens.
void SmschatDetailsScreen::_leave()
{
    if (_drawer)
        if (Navigator *navigator = Navigator::of(this))
            navigator->close(_drawer);
    if (Navigator *navigator = Navigator::of(this))
        navigator->close(this);
}

void SmschatDetailsScreen::openDrawer()
{
    Navigator *navigator = Navigator::of(this);
    // A drawer that is already there is not built a second time, which would also redirect
    // _assignSlot to the new one.
    if (!navigator || _drawer)
        return;
    _drawer = getChatDrawer();
    navigator->open(_drawer, RouteOptions{RouteKind::EndDrawer});
}

// Builds the drawer without a parent and returns it for the navigator to open. It sets _assignSlot
// as a side effect, which is how later employee answers reach the open drawer.
QWidget *SmschatDetailsScreen::getChatDrawer()
{
    auto *drawer = new DrawerPanel;
    drawer->setObjectName(QStringLiteral("chatDrawer"));
    drawer->setFixedWidth(drawerWidth);
    drawer->setAttribute(Qt::WA_StyledBackground);
    drawer->setStyleSheet(QStringLiteral("#chatDrawer { background: white; }"));
    auto *column = new QVBoxLayout(drawer);
    column->setContentsMargins(16, 24, 16, 16);
    column->setSpacing(12);
    auto *heading = new PlainLabel(QStringLiteral("Chat Information"), drawer);
    heading->setObjectName(QStringLiteral("heading"));
    heading->setStyleSheet(QStringLiteral("font-size: 18px; font-weight: bold;"));
    column->addWidget(heading);
    auto *divider = new QFrame(drawer);
    divider->setFrameShape(QFrame::HLine);
    column->addWidget(divider);

    // A fixed holder for the assignment section: _showAssignment replaces what is inside, while
    // the card and the rest of the drawer stay.
    auto *slot = new QWidget;
    auto *slotColumn = new QVBoxLayout(slot);
    slotColumn->setContentsMargins(0, 0, 0, 0);
    _assignSlot = slot;
    column->addWidget(_buildInfoCard(slot));

    QString date = QStringLiteral("No Date");
    // Keeps the part of created_at before the first T, which is the day without the time. A text
    // without a T stays whole.
    if (const Json::Object *last = Json::object(_record, "last_message"))
        date = Json::text(*last, "created_at").section(u'T', 0, 0);
    auto *dateLabel = new PlainLabel(date);
    dateLabel->setObjectName(QStringLiteral("date"));
    column->addWidget(_buildInfoCard(dateLabel, QStringLiteral("Date")));
    column->addStretch();
    // Fills the slot from the present state, so it has to come after _assignSlot is set; before
    // that the call would return at once.
    _showAssignment();
    return drawer;
}

// The layout makes the child a child of the card, so it is deleted with it. The style names
// #infoCard, which keeps the background off the widgets inside.
QWidget *SmschatDetailsScreen::_buildInfoCard(QWidget *child, const QString &title)
{
    auto *card = new QFrame;
    card->setObjectName(QStringLiteral("infoCard"));
    card->setStyleSheet(QStringLiteral("#infoCard { background: %1; border-radius: 8px; }").arg(panelGrey.name()));
    auto *column = new QVBoxLayout(card);
    column->setContentsMargins(12, 12, 12, 12);
    if (!title.isEmpty()) {
        auto *caption = new PlainLabel(title, card);
        caption->setObjectName(QStringLiteral("cardTitle"));
        caption->setStyleSheet(QStringLiteral("color: #757575;"));
        column->addWidget(caption);
    }
    column->addWidget(child);
    return card;
}

void SmschatDetailsScreen::_showAssignment()
{
    // Before the drawer is first opened there is nothing to draw. The loads still update the
    // members, and getChatDrawer draws from them later.
    if (!_assignSlot)
        return;
    QLayout *column = _assignSlot->layout();
    // takeAt hands the item over, so it is deleted here. That does not delete its widget, which
    // goes by deleteLater because it may still be handling an event of its own.
    while (QLayoutItem *item = column->takeAt(0)) {
        if (QWidget *old = item->widget())
            old->deleteLater();
        delete item;
    }
    column->addWidget(_buildAssignToSection());
}

// Makes the section anew from the members, so a pick already made is selected again after an
// employee answer rebuilds it.
QWidget *SmschatDetailsScreen::_buildAssignToSection()
{
    if (_loading) {
        // The boxes of the former section are on their way to deletion, so the pointers are
        // cleared while the circle is shown.
        _statusBox = nullptr;
        _ownerBox = nullptr;
        auto *progress = new ProgressCircle(28, 3, ColorManager::mainColor);
        progress->setObjectName(QStringLiteral("loadingEmployees"));
        return progress;
    }
    auto *panel = new QWidget;
    panel->setObjectName(QStringLiteral("assignment"));
    auto *column = new QVBoxLayout(panel);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    _statusBox = _buildDropdownField(translated("Models.FaxGroup.status"), statusOptions(), _status, column);
    _statusBox->setObjectName(QStringLiteral("statusDropdown"));
    // activated fires for a user's choice only, so selecting the current entry while building
    // sends no edit.
    connect(_statusBox, &QComboBox::activated, this, [this](int index) {
        // The un-selected entry carries no data, so its value is invalid and becomes nullopt,
        // which edit ignores.
        const QVariant value = _statusBox->itemData(index);
        _status = value.isValid() ? std::optional<QString>(value.toString()) : std::nullopt;
        // Passes the status alone; the owner box below does the reverse, so one pick never sends
        // the other field along.
        edit(std::nullopt, _status);
    });
    _ownerBox = _buildDropdownField(translated("Models.FaxGroup.owner"), _employees, _selectedAssignTo, column);
    _ownerBox->setObjectName(QStringLiteral("ownerDropdown"));
    connect(_ownerBox, &QComboBox::activated, this, [this](int index) {
        const QVariant value = _ownerBox->itemData(index);
        _selectedAssignTo = value.isValid() ? std::optional<QString>(value.toString()) : std::nullopt;
        edit(_selectedAssignTo, std::nullopt);
    });
    return panel;
}

// Builds a caption and a box whose first entry stands for no choice, followed by the given
// entries. The entry's id is kept as item data, which the handlers read back.
QComboBox *SmschatDetailsScreen::_buildDropdownField(const QString &label, const QList<Json::Object> &entries,
                                                     const std::optional<QString> &current, QVBoxLayout *column)
{
    auto *caption = new PlainLabel(label);
    caption->setStyleSheet(QStringLiteral("color: %1;").arg(ColorManager::mainColor.name()));
    column->addWidget(caption);
    auto *box = new QComboBox;
    // Within the drawer's width, however long a name.
    box->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    box->setMinimumContentsLength(8);
    box->addItem(translated("Models.Quote.un_selected"));
    // Greys the un-selected entry to set it apart from real choices. The cast is checked because
    // only a QStandardItemModel gives access to single items.
    if (auto *model = qobject_cast<QStandardItemModel *>(box->model()))
        model->item(0)->setForeground(QColor(0, 0, 0, 97));
    for (const Json::Object &entry : entries)
        box->addItem(Json::text(entry, "name", SmsChat::textOf(entry, "name")), SmsChat::textOf(entry, "id"));
    // A value no entry carries shows the un-selected entry.
    const int index = current ? box->findData(*current) : -1;
    // findData gives -1 for a value not in the list, and max turns that into entry 0. A status of
    // "10" is entry 2, because the un-selected entry comes before "0".
    box->setCurrentIndex(std::max(index, 0));
    column->addWidget(box);
    return box;
}

// Saves a changed owner or status; a nullopt argument means that field was not picked. Takes its
// arguments by value, since the coroutine outlives the handler that starts it.
QCoro::Task<> SmschatDetailsScreen::edit(std::optional<QString> selectedAssignTo, std::optional<QString> status)
{
    // The un-selected entry changes nothing: no request, no bar.
    if (!selectedAssignTo && !status)
        co_return;
    const QPointer<SmschatDetailsScreen> self(this);
    const QString id = _id;
    const SmsChat::EditOutcome outcome = co_await SmsChat::edit(id, std::move(selectedAssignTo), std::move(status));
    // The screen can be closed while the change is being saved; then neither a bar is shown nor a
    // drawer closed.
    if (!self)
        co_return;
    switch (outcome) {
    case SmsChat::EditOutcome::Saved:
        Messenger::show(nullptr, SnackBar{QStringLiteral("Assign is saved successfully"), Qt::black, 4s});
        // Only an open drawer closes; the screen stays.
        if (_drawer)
            if (Navigator *navigator = Navigator::of(this))
                navigator->close(_drawer);
        break;
    // A refusal leaves the drawer open, so another choice can be made right away.
    case SmsChat::EditOutcome::Refused:
        Messenger::show(nullptr, SnackBar{QStringLiteral("Not saved"), Qt::black, 4s});
        break;
    // Shows no bar and leaves the drawer open.
    case SmsChat::EditOutcome::Failed: break;
    }
}
