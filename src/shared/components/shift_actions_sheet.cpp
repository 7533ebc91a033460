/*
 * Shows the shift actions a user may take and sends the chosen one to the server. Construction
 * puts up a progress circle and starts the status request; its answer replaces the circle with
 * either a red message or one row per action. A click on an enabled row posts to that action's
 * address, closes the sheet and reports the outcome in a snack bar. Both requests are coroutines
 * that can outlive the widget, so they test a guarded pointer after waiting before they touch the
 * sheet again.
 */
#include "shared/components/shift_actions_sheet.h"

#include "platform/material_icon.h"
#include "platform/navigator.h"
#include "platform/progress_circle.h"
#include "shared/local/cache_helper.h"
#include "shared/network/color_manager.h"
#include "shared/utilities/messenger.h"
#include "widgets/text/plain_label.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>

namespace {

const QColor sheetColour = ColorManager::mainColorDark;
const QColor enabledIcon = QColor(0x4C, 0xAF, 0x50);  // green
const QColor enabledLabel = QColor(0x69, 0xF0, 0xAE); // green accent

// The JSON content header goes only on requests with a body; the status request is a GET and
// leaves it out.
HttpHeaders shiftHeaders(const QString &token, bool post)
{
    HttpHeaders headers{ApiHeaders::authorization(token), ApiHeaders::acceptJson};
    if (post)
        headers.append(ApiHeaders::json);
    return headers;
}

QLabel *redText(const QString &text)
{
    auto *label = new PlainLabel(text);
    label->setObjectName(QStringLiteral("message"));
    label->setAlignment(Qt::AlignCenter);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, Qt::red);
    label->setPalette(palette);
    return label;
}

SnackBar bar(const QString &text)
{
    SnackBar snack;
    snack.text = text;
    return snack;
}

// The bar that reports an action's answer.
SnackBar actionReport(const ApiResponse &response)
{
    // The order of the checks matters: without an answer there is neither a status nor a body to
    // read, only the error text of the call.
    if (!response.answered())
        return bar(QStringLiteral("Error: ") + response.error);
    if (response.status == 200)
        return bar(QStringLiteral("Action completed"));
    // Any status other than 200 is explained from the body. For example, 422 with {"message":
    // "Already started"} gives "Failed: Already started", while a body that isn't JSON gives
    // "Error: " and the parser's text.
    const Json::Parsed parsed = Json::parseWithError(response.body);
    if (!parsed.value)
        return bar(QStringLiteral("Error: ") + QString::fromStdString(parsed.error));
    // The object check comes first because get_object() may only be used on an object. An array, a
    // plain value, a missing key and a null message all end in "Unknown error".
    const Json::Value *message =
        parsed.value->is_object() ? parsed.value->get_object().if_contains("message") : nullptr;
    if (!message || message->is_null())
        return bar(QStringLiteral("Failed: Unknown error"));
    return bar(QStringLiteral("Failed: ") + QString::fromStdString(Json::mapText(*message)));
}

} // namespace

ShiftEndpoints ShiftEndpoints::fromStore()
{
    const Json::Value token = CacheHelper::getData(QStringLiteral("token"));
    // The values are matched to the fields by position, so this order must follow the declaration
    // of ShiftEndpoints. A stored token that isn't a string becomes an empty one.
    return {ApiClient::endpoint(QStringLiteral("shift-status")),
            ApiClient::endpoint(QStringLiteral("start-shift")),
            ApiClient::endpoint(QStringLiteral("start-break")),
            ApiClient::endpoint(QStringLiteral("end-break")),
            ApiClient::endpoint(QStringLiteral("end-shift")),
            token.is_string() ? Json::toQString(token.get_string()) : QString()};
}

// The table that drives the rows: display order, icon, the key looked up in the status answer, the
// address as a pointer to a ShiftEndpoints member, and whether the request carries a break id. A
// new action needs an entry here and an address field, and the minimum height set in the
// constructor counts four rows.
const QList<ShiftActionsSheet::Action> &ShiftActionsSheet::_actions()
{
    static const QList<Action> actions = {
        {QStringLiteral("Start Shift"), MaterialIcon::playArrow, "start_shift_disabled", &ShiftEndpoints::startShift,
         false},
        {QStringLiteral("Start Break"), MaterialIcon::pause, "start_break_disabled", &ShiftEndpoints::startBreak, true},
        {QStringLiteral("Stop Break"), MaterialIcon::pauseCircle, "end_break_disabled", &ShiftEndpoints::endBreak,
         false},
        {QStringLiteral("Stop Shift"), MaterialIcon::stopCircle, "end_shift_disabled", &ShiftEndpoints::endShift,
         false},
    };
    return actions;
}

// The sheet takes over the endpoints, so later changes to the stored token don't reach an open
// sheet. The status request comes last because its coroutine starts running at once and its answer
// is written into the layout created here.
ShiftActionsSheet::ShiftActionsSheet(ShiftEndpoints endpoints, QWidget *parent)
    : QWidget(parent), _endpoints(std::move(endpoints))
{
    setObjectName(QStringLiteral("shiftActionsSheet"));
    setAttribute(Qt::WA_TranslucentBackground);
    _content = new QVBoxLayout(this);
    _content->setContentsMargins(16, 16, 16, 16);
    _content->setSpacing(8);
    _content->addWidget(new ProgressCircle, 0, Qt::AlignCenter);
    // Room for the four rows from the start, so the sheet keeps its height.
    setMinimumHeight(4 * 48 + 3 * 8 + 32);
    // Asked once for this opening; the rows keep this answer while the sheet is open.
    _loadStatus();
}

// The progress circle or a single message needs less room than the rows, so the hint is raised to
// the minimum: 4 * 48 + 3 * 8 + 32 = 248 pixels.
QSize ShiftActionsSheet::sizeHint() const
{
    const QSize hint = QWidget::sizeHint();
    return {hint.width(), std::max(hint.height(), minimumHeight())};
}

void ShiftActionsSheet::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath shape;
    const QRectF area = rect();
    // The shape reaches 20 pixels below the widget, which pushes the lower rounded corners out of
    // view: only the top corners look round. The translucent background lets what lies behind show
    // through them.
    shape.addRoundedRect(area.adjusted(0, 0, 0, 20), 20, 20);
    painter.fillPath(shape, sheetColour);
}

QCoro::Task<> ShiftActionsSheet::_loadStatus()
{
    // The sheet may be closed while the request runs. The pointer then turns null and the
    // coroutine ends without touching members or emitting statusSettled.
    QPointer<ShiftActionsSheet> self(this);
    const ApiResponse response = co_await ApiClient::get(_endpoints.status, shiftHeaders(_endpoints.token, false));
    if (!self)
        co_return;
    _showStatus(response);
    emit statusSettled();
}

void ShiftActionsSheet::_showStatus(const ApiResponse &response)
{
    // takeAt() only hands over the layout item; its widget would stay on the sheet as a child, so
    // both are deleted.
    while (QLayoutItem *item = _content->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    if (!response.answered()) {
        _phase = Phase::LoadError;
        _showMessage(QStringLiteral("Error loading shift status"));
        return;
    }
    if (response.status != 200) {
        _phase = Phase::StatusFailed;
        _showMessage(QStringLiteral("Failed to fetch status"));
        return;
    }
    const std::optional<Json::Value> decoded = response.json();
    if (!decoded || !decoded->is_object()) {
        _phase = Phase::LoadError;
        _showMessage(QStringLiteral("Error loading shift status"));
        return;
    }
    _phase = Phase::Ready;
    for (const Action &action : _actions()) {
        // Missing, null or anything but false: the action is not allowed.
        const Json::Value *flag = decoded->get_object().if_contains(action.flag);
        // The flags say "disabled", so the sense is inverted: "start_shift_disabled": false
        // enables the row, while true, 0 or "false" as a string leave it disabled.
        const bool enabled = flag && flag->is_bool() && !flag->get_bool();
        _rows.append(_buildRow(action, enabled));
        _content->addWidget(_rows.last());
    }
}

void ShiftActionsSheet::_showMessage(const QString &text)
{
    _content->addWidget(redText(text));
}

QPushButton *ShiftActionsSheet::_buildRow(const Action &action, bool enabled)
{
    auto *row = new QPushButton;
    row->setObjectName(QStringLiteral("shiftAction"));
    row->setAccessibleName(action.label);
    row->setEnabled(enabled);
    row->setCursor(enabled ? Qt::PointingHandCursor : Qt::ArrowCursor);
    row->setMinimumHeight(48);
    row->setStyleSheet(enabled ? QStringLiteral("QPushButton { background: rgba(255,255,255,13); border: none;"
                                                " border-radius: 10px; }")
                               : QStringLiteral("QPushButton { background: transparent; border: none; }"));
    auto *line = new QHBoxLayout(row);
    line->setContentsMargins(16, 8, 16, 8);
    line->setSpacing(16);
    QLabel *icon = MaterialIcon::label(MaterialIcon::Glyph(action.glyph), 24, enabled ? enabledIcon : Qt::gray);
    // The icon and the label lie on top of the button. Letting mouse events through makes a click
    // on them count as a click on the row.
    icon->setAttribute(Qt::WA_TransparentForMouseEvents);
    line->addWidget(icon);
    auto *label = new PlainLabel(action.label);
    label->setObjectName(QStringLiteral("label"));
    label->setAttribute(Qt::WA_TransparentForMouseEvents);
    QFont font = label->font();
    font.setPixelSize(16);
    font.setWeight(enabled ? QFont::Bold : QFont::Normal);
    label->setFont(font);
    // The row's style sheet reaches its children: the colour goes the same way.
    const QColor text = enabled ? enabledLabel : QColor(255, 255, 255, 178);
    // HexArgb keeps the alpha value: the white of a disabled row, alpha 178, becomes #b2ffffff.
    label->setStyleSheet(QStringLiteral("color: %1; background: transparent;").arg(text.name(QColor::HexArgb)));
    line->addWidget(label, 1);
    // The action is captured by value, so the handler doesn't depend on the reference passed in.
    connect(row, &QPushButton::clicked, this, [this, action] { _perform(action); });
    return row;
}

// Takes its action by value because a coroutine's reference parameter could dangle once the caller
// has returned. All that is needed from the sheet is read before the wait.
QCoro::Task<> ShiftActionsSheet::_perform(Action action)
{
    // One action per opening: no second request while this one runs.
    for (QPushButton *row : _rows)
        row->setEnabled(false);
    QPointer<ShiftActionsSheet> self(this);
    const QUrl url = _endpoints.*action.url;
    const HttpHeaders headers = shiftHeaders(_endpoints.token, true);
    Json::Object body;
    if (action.sendsBreak)
        body["break_id"] = 1;
    const Json::Value payload(std::move(body));
    const ApiResponse response = co_await ApiClient::postJson(url, headers, payload);
    if (self) {
        if (Navigator *navigator = Navigator::of(self))
            navigator->close(self);
    }
    // The report doesn't depend on the sheet, so the user gets it even if the sheet went away
    // during the request. The pointer is tested again afterwards, as closing may have ended the
    // sheet's life.
    Messenger::show(nullptr, actionReport(response));
    if (self)
        emit self->actionFinished();
}
