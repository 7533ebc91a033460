/*
 * Builds a sheet over the outbox's pending requests, with actions on one item or on all of them.
 * _loadPendingItems replaces _pendingItems from the queue, and _rebuildList turns that list and
 * _isLoading into the counters and cards, so cards are rebuilt rather than patched. The button
 * handlers are coroutines that await the queue, check through a QPointer that the sheet still
 * lives, and then load again. The height is a share of the parent's height, kept in _fraction and
 * changed by dragging the strip along the top.
 */
#include "shared/components/queue_details_bottom_sheet.h"

#include "platform/material_icon.h"
#include "platform/navigator.h"
#include "platform/picture_label_button.h"
#include "platform/progress_circle.h"
#include "shared/components/queue_views.h"
#include "shared/local/manager_queue.h"
#include "shared/local/queue_alert_service.h"
#include "widgets/text/plain_label.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLoggingCategory>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QTextLayout>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

Q_LOGGING_CATEGORY(lcQueueSheet, "orvane.queue.sheet")

namespace {

using QueueViews::textLabel;

// Also the top margin of the main layout, which keeps child widgets off the strip so that a press
// there reaches the sheet's own mouse handlers.
constexpr int handleArea = 28; // the strip at the top that drags the sheet
constexpr int radius = 20;

QToolButton *iconButton(MaterialIcon::Glyph glyph, const QColor &color, const QString &name)
{
    auto *button = new QToolButton;
    button->setObjectName(name);
    button->setIcon(MaterialIcon::icon(glyph, 22, color));
    button->setIconSize(QSize(22, 22));
    button->setAutoRaise(true);
    button->setCursor(Qt::PointingHandCursor);
    return button;
}

// Wrapped text of at most so many lines, the last one cut with an ellipsis.
// A data text: laid out left to right in every language, so a right-to-left
// flow does not reorder its brackets and separators.
class ElidedText : public QWidget {
public:
    ElidedText(QString text, int maxLines) : _text(std::move(text)), _maxLines(maxLines)
    {
        setLayoutDirection(Qt::LeftToRight);
        setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
        setAccessibleName(_text); // painted, so told to assistive tools
    }

    QString text() const { return _text; }
    bool hasHeightForWidth() const override { return true; }
    // Uses the same line breaking and line step as paintEvent, so the height reserved is the
    // height painted: three lines with a spacing of 15 take 45 pixels.
    int heightForWidth(int width) const override { return int(_lay(width).size()) * fontMetrics().lineSpacing(); }
    QSize sizeHint() const override { return {200, heightForWidth(200)}; }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setPen(QColor::fromRgba(0xFF616161));
        const QList<QString> lines = _lay(width());
        for (qsizetype index = 0; index < lines.size(); ++index)
            painter.drawText(QPointF(0, fontMetrics().ascent() + index * fontMetrics().lineSpacing()), lines[index]);
    }

private:
    // Lets QTextLayout find the breaks and copies out the text line by line. Measuring and
    // painting both call it, so they agree for a given width and font.
    QList<QString> _lay(int width) const
    {
        QList<QString> lines;
        QTextLayout layout(_text, font());
        QTextOption leftToRight;
        leftToRight.setTextDirection(Qt::LeftToRight);
        layout.setTextOption(leftToRight);
        layout.beginLayout();
        for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
            line.setLineWidth(std::max(width, 1));
            // The last permitted line takes all text from its start to the end, not just what
            // would fit, and elidedText shortens that to the width. With _maxLines 10 this happens
            // once nine lines are stored; if the rest fits, it is kept without an ellipsis.
            if (lines.size() == _maxLines - 1) {
                lines.append(fontMetrics().elidedText(_text.mid(line.textStart()), Qt::ElideRight, width));
                break;
            }
            lines.append(_text.mid(line.textStart(), line.textLength()));
        }
        layout.endLayout();
        return lines;
    }

    QString _text;
    int _maxLines;
};

QString itemsLine(qsizetype count)
{
    return QStringLiteral("%1 item%2 waiting to sync").arg(count).arg(count == 1 ? QString() : QStringLiteral("s"));
}

} // namespace

// Lays out the header, indicators, buttons and scroll area once. Afterwards _rebuildList changes
// just the subtitle, the Auto Retry value and the contents of _list, so those three pointers must
// be set before it first runs.
QueueDetailsBottomSheet::QueueDetailsBottomSheet(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("queueDetailsBottomSheet"));
    // Leaves the corners outside the rounded shape drawn by paintEvent see-through.
    setAttribute(Qt::WA_TranslucentBackground);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(20, handleArea, 20, 16);
    column->setSpacing(16);

    auto *headerRow = new QHBoxLayout;
    headerRow->setSpacing(12);
    headerRow->addWidget(MaterialIcon::label(MaterialIcon::pendingActions, 28, QueueViews::orange, this));
    auto *titles = new QVBoxLayout;
    titles->setSpacing(2);
    QLabel *title = textLabel(QStringLiteral("Pending Actions"), 20, QFont::Bold, Qt::black);
    title->setObjectName(QStringLiteral("title"));
    titles->addWidget(title);
    _subtitle = textLabel(itemsLine(0), 13, QFont::Normal, QueueViews::grey);
    _subtitle->setObjectName(QStringLiteral("subtitle"));
    titles->addWidget(_subtitle);
    headerRow->addLayout(titles, 1);
    QToolButton *close = iconButton(MaterialIcon::close, Qt::black, QStringLiteral("close"));
    // The navigator is looked up at the click, since the sheet may not be on one yet while it is
    // being constructed; without one the click does nothing.
    connect(close, &QToolButton::clicked, this, [this] {
        if (Navigator *navigator = Navigator::of(this))
            navigator->close(this);
    });
    headerRow->addWidget(close, 0, Qt::AlignTop);
    column->addLayout(headerRow);

    auto *stats = new QHBoxLayout;
    stats->setSpacing(12);
    stats->addWidget(_buildStatItem(MaterialIcon::refresh, QStringLiteral("Last Check"), QStringLiteral("Just now"),
                                    QueueViews::red));
    stats->addWidget(_buildStatItem(MaterialIcon::pendingActions, QStringLiteral("Status"), QStringLiteral("Waiting"),
                                    QueueViews::orange));
    QWidget *autoRetry =
        _buildStatItem(MaterialIcon::sync, QStringLiteral("Auto Retry"), QStringLiteral("Enabled"), QueueViews::green);
    // Found by the object name that _buildStatItem gives its value label. If the two names differ
    // this becomes null, and _rebuildList uses the pointer without a check.
    _autoRetry = autoRetry->findChild<QLabel *>(QStringLiteral("value"));
    stats->addWidget(autoRetry);
    column->addLayout(stats);

    auto *buttons = new QHBoxLayout;
    buttons->setSpacing(12);
    // The icon and its label one unit in the middle, in either direction.
    const QMargins inner(16, 10, 16, 10);
    QPushButton *retryAll = pictureLabelButton(MaterialIcon::pixmap(MaterialIcon::sync, 18, Qt::white),
                                               QStringLiteral("Retry All"), 14, inner);
    retryAll->setObjectName(QStringLiteral("retryAll"));
    retryAll->setStyleSheet(QStringLiteral("QPushButton { background-color: %1; color: white; border: none; "
                                           "border-radius: 10px; padding: 10px 16px; }")
                                .arg(QueueViews::blue.name()));
    // The returned task is dropped. A QCoro task starts at once and runs on without its handle, so
    // _retryAll has to guard itself against the sheet closing meanwhile.
    connect(retryAll, &QPushButton::clicked, this, [this] { _retryAll(); });
    QPushButton *clearAll = pictureLabelButton(MaterialIcon::pixmap(MaterialIcon::deleteIcon, 18, Qt::white),
                                               QStringLiteral("Clear All"), 14, inner);
    clearAll->setObjectName(QStringLiteral("clearAll"));
    clearAll->setStyleSheet(QStringLiteral("QPushButton { background-color: %1; color: white; border: none; "
                                           "border-radius: 10px; padding: 10px 16px; }")
                                .arg(QueueViews::red.name()));
    connect(clearAll, &QPushButton::clicked, this, [this] { _showClearConfirmation(); });
    buttons->addWidget(retryAll, 1);
    buttons->addWidget(clearAll, 1);
    column->addLayout(buttons);

    auto *scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto *listArea = new QWidget;
    listArea->setObjectName(QStringLiteral("list"));
    _list = new QVBoxLayout(listArea);
    _list->setContentsMargins(0, 0, 0, 0);
    _list->setSpacing(10);
    scroll->setWidget(listArea);
    column->addWidget(scroll, 1);

    _rebuildList();
    _loadPendingItems();
}

// Resizes with the bottom edge held to the parent's bottom: at 0.5 in a parent 800 high the sheet
// is 400 high and starts at y 400. Requests outside the range are clamped, so 0.95 gives 0.9.
// Without a parent just the share is stored.
void QueueDetailsBottomSheet::setHeightFraction(double fraction)
{
    _fraction = std::clamp(fraction, 0.5, 0.9);
    if (QWidget *area = parentWidget()) {
        const int height = heightForWidth(width());
        setGeometry(x(), area->height() - height, width(), height);
    }
}

int QueueDetailsBottomSheet::heightForWidth(int) const
{
    const QWidget *area = parentWidget();
    return area ? int(area->height() * _fraction) : 600;
}

// glyph is a MaterialIcon::Glyph passed as an int and cast back here.
QWidget *QueueDetailsBottomSheet::_buildStatItem(int glyph, const QString &label, const QString &value,
                                                 const QColor &color)
{
    auto *stat = new QWidget;
    stat->setObjectName(QStringLiteral("stat"));
    auto *column = new QVBoxLayout(stat);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    column->addWidget(MaterialIcon::label(MaterialIcon::Glyph(glyph), 22, color, stat), 0, Qt::AlignHCenter);
    QLabel *name = textLabel(label, 12, QFont::Normal, QueueViews::grey);
    name->setAlignment(Qt::AlignCenter);
    column->addWidget(name);
    QLabel *shown = textLabel(value, 14, QFont::DemiBold, color);
    shown->setObjectName(QStringLiteral("value"));
    shown->setAlignment(Qt::AlignCenter);
    column->addWidget(shown);
    return stat;
}

QWidget *QueueDetailsBottomSheet::_buildQueueItem(const QueueItem &item)
{
    auto *card = new QFrame;
    card->setObjectName(QStringLiteral("queueItem"));
    // The #queueItem selector keeps the border and background on the card; without it the rule
    // would cascade to the child labels.
    card->setStyleSheet(
        QStringLiteral("#queueItem { background: white; border: 1px solid #EEEEEE; border-radius: 12px; }"));
    auto *row = new QHBoxLayout(card);
    row->setContentsMargins(12, 12, 8, 12);
    row->setSpacing(12);

    auto *badge = new PlainLabel(card);
    badge->setFixedSize(40, 40);
    badge->setAlignment(Qt::AlignCenter);
    badge->setPixmap(
        MaterialIcon::pixmap(QueueViews::actionGlyph(QueueAlertService::_getActionIcon(item)), 22, QueueViews::red));
    badge->setStyleSheet(QStringLiteral("background: #FFEBEE; border-radius: 20px; border: none;"));
    row->addWidget(badge, 0, Qt::AlignTop);

    auto *texts = new QVBoxLayout;
    texts->setSpacing(4);
    // Both values go through a single arg call, so a percent marker inside the action is not
    // filled in by mistake. Action "create" on model "Invoice" reads "CREATE Action,In Invoice".
    QLabel *title = textLabel(QStringLiteral("%1 Action,In %2").arg(item.action.toUpper(), item.model), 14,
                              QFont::DemiBold, Qt::black);
    title->setObjectName(QStringLiteral("itemTitle"));
    texts->addWidget(title);
    auto *body = new ElidedText(item.shownBody(), 10);
    body->setObjectName(QStringLiteral("itemBody"));
    QFont small = body->font();
    small.setPixelSize(12);
    body->setFont(small);
    texts->addWidget(body);
    if (item.isParked()) {
        QLabel *parked = textLabel(QueueAlertService::parkedText(), 12, QFont::Medium, QueueViews::orange);
        parked->setObjectName(QStringLiteral("parked"));
        parked->setWordWrap(true);
        texts->addWidget(parked);
    }
    row->addLayout(texts, 1);

    QToolButton *retry = iconButton(MaterialIcon::refresh, QueueViews::blue, QStringLiteral("retry"));
    // The lambda keeps its own copy of the item, because later loads replace _pendingItems.
    connect(retry, &QToolButton::clicked, this, [this, item] { _retrySingleItem(item); });
    QToolButton *remove = iconButton(MaterialIcon::deleteIcon, QueueViews::red, QStringLiteral("remove"));
    connect(remove, &QToolButton::clicked, this, [this, id = item.id] { _removeSingleItem(id); });
    row->addWidget(retry, 0, Qt::AlignTop);
    row->addWidget(remove, 0, Qt::AlignTop);
    return card;
}

// Deletes the present entries and refills the list for one of three states, tested in this order:
// loading, empty, or one card per item.
void QueueDetailsBottomSheet::_rebuildList()
{
    // takeAt hands over the layout entry but not the widget in it, so both are deleted. For a
    // stretch, widget() is null and deleting null does nothing.
    while (QLayoutItem *entry = _list->takeAt(0)) {
        delete entry->widget();
        delete entry;
    }
    // The counters are set before the early returns below. During a reload _pendingItems still
    // holds the previous items, so the old count stays up beside the spinner.
    _subtitle->setText(itemsLine(_pendingItems.size()));
    const auto parked = std::count_if(_pendingItems.begin(), _pendingItems.end(),
                                      [](const QueueItem &item) { return item.isParked(); });
    // Parked creates wait for the person: no automatic retry is promised for them.
    _autoRetry->setText(parked == 0 ? QStringLiteral("Enabled") : QStringLiteral("Off for %1").arg(parked));
    // Replaces the colour set when the label was built. With 2 parked items among 5 the subtitle
    // counts 5 and this value reads "Off for 2" in orange.
    _autoRetry->setStyleSheet(
        QStringLiteral("color: %1;").arg((parked == 0 ? QueueViews::green : QueueViews::orange).name()));
    // Tested before the empty case, or the first load would announce "All Clear!" before the
    // outbox has been read.
    if (_isLoading) {
        _list->addStretch();
        _list->addWidget(new ProgressCircle, 0, Qt::AlignHCenter);
        _list->addStretch();
        return;
    }
    if (_pendingItems.isEmpty()) {
        auto *empty = new QWidget;
        empty->setObjectName(QStringLiteral("allClear"));
        auto *column = new QVBoxLayout(empty);
        column->setSpacing(8);
        column->addWidget(MaterialIcon::label(MaterialIcon::checkCircle, 72, QueueViews::green, empty), 0,
                          Qt::AlignHCenter);
        QLabel *title = textLabel(QStringLiteral("All Clear!"), 18, QFont::Bold, Qt::black);
        title->setAlignment(Qt::AlignCenter);
        column->addWidget(title);
        QLabel *text = textLabel(QStringLiteral("No pending actions"), 14, QFont::Normal, QueueViews::grey);
        text->setAlignment(Qt::AlignCenter);
        column->addWidget(text);
        _list->addStretch();
        _list->addWidget(empty);
        _list->addStretch();
        return;
    }
    for (const QueueItem &item : std::as_const(_pendingItems))
        _list->addWidget(_buildQueueItem(item));
    _list->addStretch();
}

// Shows the spinner, reads the outbox and replaces the list. Nothing suspends between the read and
// the final rebuild, so when two loads overlap, each puts in a complete list and the one resuming
// last decides what is shown.
QCoro::Task<> QueueDetailsBottomSheet::_loadPendingItems()
{
    const QPointer<QueueDetailsBottomSheet> self(this);
    _isLoading = true;
    _rebuildList();
    const Result<QList<QueueItem>> items = co_await QueueSystem::getAllItems();
    if (!self)
        co_return;
    _pendingItems.clear();
    if (items) {
        for (const QueueItem &item : items.value()) {
            if (item.state == QueueStates::pending)
                _pendingItems.append(item);
        }
    } else {
        qCWarning(lcQueueSheet).noquote() << "The outbox cannot be read:" << items.error();
    }
    _isLoading = false;
    _rebuildList();
}

// Takes the item by value, since the coroutine may outlive the card it was started from. The
// outcome is not examined here: executeItem reports it, and the reload shows what the outbox then
// holds.
QCoro::Task<> QueueDetailsBottomSheet::_retrySingleItem(QueueItem item)
{
    const QPointer<QueueDetailsBottomSheet> self(this);
    QueueViews::showBar(QStringLiteral("Retrying action..."), QueueViews::blue);
    // Ties the result bar to the sheet: if it closes during the send, executeItem finishes without
    // a bar.
    const QPointer<QObject> owner(this);
    co_await QueueViews::executeItem(std::move(item), owner);
    if (!self)
        co_return;
    co_await _loadPendingItems();
}

QCoro::Task<> QueueDetailsBottomSheet::_removeSingleItem(QString id)
{
    const QPointer<QueueDetailsBottomSheet> self(this);
    if (const Status deleted = co_await QueueSystem::deleteItem(id); !deleted)
        qCWarning(lcQueueSheet).noquote() << "Outbox item" << id << "not removed:" << deleted.error();
    if (!self)
        co_return;
    QueueViews::showBar(QStringLiteral("Action removed from queue"), QueueViews::red);
    co_await _loadPendingItems();
}

QCoro::Task<> QueueDetailsBottomSheet::_retryAll()
{
    const QPointer<QueueDetailsBottomSheet> self(this);
    co_await QueueAlertService::manuallyRetry();
    if (!self)
        co_return;
    co_await _loadPendingItems();
}

// Awaits the question and then the clearing, and checks the sheet after both, as it can close
// during either. A cancelled or dismissed question, or no navigator to show it on, counts as no,
// and nothing is cleared.
QCoro::Task<> QueueDetailsBottomSheet::_showClearConfirmation()
{
    const QPointer<QueueDetailsBottomSheet> self(this);
    const QString title = QStringLiteral("Clear All Actions?");
    const QString text = QStringLiteral("Are you sure you want to clear all pending actions? This cannot be undone.");
    const QString cancel = QStringLiteral("Cancel");
    const QString confirm = QStringLiteral("Clear All");
    const bool confirmed = co_await QueueViews::askToConfirm(this, title, text, cancel, confirm);
    if (!self || !confirmed)
        co_return;
    co_await QueueAlertService::clearAllPending();
    if (!self)
        co_return;
    co_await _loadPendingItems();
}

void QueueDetailsBottomSheet::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath shape;
    const QRectF area(rect());
    // The shape runs radius pixels past the bottom, so its lower corners are clipped away and just
    // the upper ones look round: a sheet 600 high draws a shape 620 high.
    shape.addRoundedRect(area.adjusted(0, 0, 0, radius), radius, radius);
    painter.fillPath(shape, QColor::fromRgba(0xFFFAFAFA));
    // The drag handle.
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor::fromRgba(0xFFBDBDBD));
    painter.drawRoundedRect(QRectF(area.center().x() - 20, 10, 40, 4), 2, 2);
}

// The press decides whether this is a drag, so one that starts lower down cannot become a drag by
// moving up into the strip. The event is accepted in both cases, which stops Qt from passing it on
// to the parent.
void QueueDetailsBottomSheet::mousePressEvent(QMouseEvent *event)
{
    _dragging = event->position().y() < handleArea;
    event->accept();
}

void QueueDetailsBottomSheet::mouseMoveEvent(QMouseEvent *event)
{
    if (!_dragging || !parentWidget() || parentWidget()->height() <= 0)
        return;
    // Measured in the parent's coordinates, because the sheet moves under the pointer as it
    // resizes. In a parent 800 high, a pointer at y 200 gives 1 - 0.25 = 0.75 and a height of 600;
    // y 40 gives 0.95, clamped to 0.9.
    const double top = mapToParent(event->position()).y();
    setHeightFraction(1.0 - top / parentWidget()->height());
}

void QueueDetailsBottomSheet::mouseReleaseEvent(QMouseEvent *event)
{
    _dragging = false;
    event->accept();
}
