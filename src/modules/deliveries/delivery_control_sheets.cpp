// The board's quick-action sheet and its details sheet of one row.
#include "modules/deliveries/delivery_control_form_screen.h"
#include "modules/deliveries/delivery_control_view_screen.h"
#include "modules/deliveries/widgets/delivery_card.h"
#include "modules/deliveries/widgets/delivery_card_parts.h"
#include "modules/deliveries/widgets/delivery_card_sheets.h"
#include "modules/deliveries/widgets/delivery_glyphs.h"
#include "platform/device_feedback.h"
#include "platform/navigator.h"
#include "shared/network/color_manager.h"
#include "shared/utilities/date_text.h"
#include "widgets/text/plain_label.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// TileFlow works out its columns from these two, and the tile builder fixes each tile to the same
// width. Three tiles across take 3 * 100 + 2 * 12 = 324 px.
constexpr int tileWidth = 100;
constexpr int tileGap = 12;

// Tiles wrapping onto further lines, 12 px apart both ways.
class TileFlow : public QWidget {
public:
    explicit TileFlow(QWidget *parent = nullptr) : QWidget(parent) {}

    // Takes the tile over as a child but neither places nor shows it. That works because tiles are
    // added before the sheet is shown, when the first resize places them; a tile added later would
    // need both done for it.
    void add(QWidget *tile)
    {
        tile->setParent(this);
        _tiles.append(tile);
    }
    bool hasHeightForWidth() const override { return true; }
    // The row count is rounded up. Six tiles in 324 px fit three across, so (6 + 3 - 1) / 3 = 2
    // rows and one gap between them; in 323 px only two fit, which gives three rows. With no tiles
    // the count is 0 and so is the height, which avoids a negative gap.
    int heightForWidth(int width) const override
    {
        const int rows = (int(_tiles.size()) + perRow(width) - 1) / perRow(width);
        return rows == 0 ? 0 : rows * tileHeight() + (rows - 1) * tileGap;
    }
    // The 24 is two gaps, so the height is worked out for the same 324 px that the hint gives as
    // its width.
    QSize sizeHint() const override { return {3 * tileWidth + 2 * tileGap, heightForWidth(3 * tileWidth + 24)}; }

protected:
    // Places the tiles by hand, with the same columns as heightForWidth(), so the two must change
    // together. With three columns, tile 4 lands in column 1 of row 1, at x = 112. Right-to-left
    // layouts mirror x: in 324 px the first tile starts at 324 - 0 - 100 = 224.
    void resizeEvent(QResizeEvent *) override
    {
        const int columns = perRow(width());
        const bool rtl = layoutDirection() == Qt::RightToLeft;
        for (int index = 0; index < _tiles.size(); ++index) {
            const int x = (index % columns) * (tileWidth + tileGap);
            _tiles[index]->setGeometry(rtl ? width() - x - tileWidth : x, (index / columns) * (tileHeight() + tileGap),
                                       tileWidth, tileHeight());
        }
    }

private:
    // A row needs no gap after its last tile, so one gap is added to the width before dividing:
    // (324 + 12) / 112 = 3. The lower bound of 1 matters for widths under 100, where the result
    // would be 0 and the callers divide by it.
    static int perRow(int width) { return std::max(1, (width + tileGap) / (tileWidth + tileGap)); }
    // The first tile sets the height of all of them, so the tiles should be built alike.
    int tileHeight() const { return _tiles.isEmpty() ? 0 : _tiles.front()->sizeHint().height(); }

    QList<QWidget *> _tiles;
};

// An absent key and a JSON null read the same to the user; other values go through mapText.
QString textOf(const Json::Value *value)
{
    if (!value || value->is_null())
        return QStringLiteral("N/A");
    return QString::fromStdString(Json::mapText(*value));
}

// Gives null for an absent key. The pointer leads into the row, so it must not be used after that
// row is changed or gone.
const Json::Value *member(const Json::Object &row, std::string_view key)
{
    return row.if_contains(key);
}

} // namespace

// The tile has no parent yet; TileFlow::add() gives it one. The click handler is tied to the tile
// itself and so ends with it. An empty action is allowed and leaves only the touch feedback.
DeliveryTintButton *DeliveryControlViewScreen::_buildQuickActionTile(MaterialIcon::Glyph icon, const QString &label,
                                                                     const QColor &color, std::function<void()> action)
{
    auto *tile = new DeliveryTintButton(icon, label, color, true);
    tile->setFixedWidth(tileWidth);
    QObject::connect(tile, &QAbstractButton::clicked, tile, [action = std::move(action)] {
        DeviceFeedback::lightImpact();
        if (action)
            action();
    });
    return tile;
}

// The row is taken by value because this coroutine stays suspended while the sheet is up, and the
// card it came from may be redrawn or deleted in that time.
QCoro::Task<> DeliveryControlViewScreen::_showQuickActions(QWidget *context, Json::Object row)
{
    // Looked up before any widget is made, so leaving early has nothing to clean up.
    Navigator *navigator = Navigator::of(context);
    if (!navigator)
        co_return;
    auto *sheet = new DeliverySheetFrame;
    sheet->setObjectName(QStringLiteral("quickActionsSheet"));
    auto *column = new QVBoxLayout(sheet);
    column->setContentsMargins(20, 28, 20, 20);
    column->setSpacing(12);
    auto *title = new PlainLabel(QStringLiteral("Quick Actions"), sheet);
    title->setObjectName(QStringLiteral("quickActionsTitle"));
    title->setStyleSheet(QStringLiteral("font-size: 18px; font-weight: bold; color: #0F172A;"));
    column->addWidget(title);
    const Json::Value *name = member(row, "receiver_name");
    auto *receiver = new QLabel(sheet);
    receiver->setObjectName(QStringLiteral("quickActionsReceiver"));
    receiver->setTextFormat(Qt::PlainText);
    // With the Ignored policy a long name cannot widen the sheet.
    receiver->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    const QString receiverName = name && !name->is_null() ? QString::fromStdString(Json::mapText(*name)) : QString();
    // The label has no real width before it is laid out, so the name is cut to a fixed 560 px.
    receiver->setText(receiver->fontMetrics().elidedText(receiverName, Qt::ElideRight, 560));
    receiver->setStyleSheet(QStringLiteral("color: #757575; font-size: 14px;"));
    column->addWidget(receiver);

    // The tile actions go through this pointer, which turns null when the sheet is deleted, so a
    // late action does nothing.
    const QPointer<QWidget> where(sheet);
    auto *tiles = new TileFlow(sheet);
    tiles->setObjectName(QStringLiteral("quickActionTiles"));
    const auto tile = [&](MaterialIcon::Glyph icon, const char *label, QRgb color, std::function<void()> action,
                          const char *objectName) {
        DeliveryTintButton *made =
            _buildQuickActionTile(icon, QString::fromUtf8(label), QColor::fromRgba(color), std::move(action));
        // The name has to be set before setEnabled(), which reads it back to decide whether the
        // tile can be clicked. A new working tile therefore needs its name added to that test as
        // well as an action.
        made->setObjectName(QString::fromLatin1(objectName));
        // Tiles without an action of their own are drawn as not offered.
        made->setEnabled(made->objectName() == QLatin1String("viewDetailsTile") ||
                         made->objectName() == QLatin1String("editTile"));
        tiles->add(made);
    };
    // The action holds its own copy of the row. The task it starts is not awaited: a QCoro task
    // begins running when called and carries on after its handle is dropped.
    tile(
        MaterialIcon::visibility, "View Details", 0xFF2196F3,
        [where, row] {
            if (where)
                _showDeliveryDetails(where, row);
        },
        "viewDetailsTile");
    // Here the quick-action sheet is not closed before the form opens, unlike in the details
    // sheet, whose edit button closes its sheet first.
    tile(
        MaterialIcon::edit, "Edit", 0xFF4CAF50,
        [where, row] {
            if (Navigator *navigator = where ? Navigator::of(where) : nullptr)
                navigator->open(new DeliveryControlFormScreen(false, std::nullopt, row));
        },
        "editTile");
    // These four pass no action and are disabled by the name test above, so they emit no click and
    // give no touch feedback either.
    tile(MaterialIcon::contentCopy, "Clone", 0xFF9C27B0, nullptr, "cloneTile");
    tile(MaterialIcon::pause, "Pause", 0xFFFF9800, nullptr, "pauseTile");
    tile(MaterialIcon::cancel, "Cancel", 0xFFF44336, nullptr, "cancelTile");
    tile(DeliveryGlyphs::history, "History", 0xFF009688, nullptr, "historyTile");
    column->addWidget(tiles);

    auto *close = new QPushButton(QStringLiteral("Close"), sheet);
    close->setObjectName(QStringLiteral("closeQuickActions"));
    close->setCursor(Qt::PointingHandCursor);
    close->setFixedHeight(48);
    close->setStyleSheet(QStringLiteral("QPushButton { background: white; color: #0F172A; border: 1px solid #BDBDBD;"
                                        " border-radius: 10px; font-weight: 600; }"));
    column->addWidget(close);
    QObject::connect(close, &QPushButton::clicked, sheet, [sheet] {
        if (Navigator *navigator = Navigator::of(sheet))
            navigator->close(sheet);
    });

    // The coroutine waits here for the push to finish. The row and the other locals stay in its
    // frame until then.
    RouteOptions options;
    options.kind = RouteKind::BottomSheet;
    options.scrollControlled = true;
    options.sheet.dragToClose = true;
    co_await navigator->push(sheet, options);
}

QWidget *DeliveryControlViewScreen::_buildInfoRow(const QString &label, const Json::Value *value)
{
    return DeliveryCard::_buildInfoRow(label, textOf(value));
}

// Returns null when there is no plan or it cannot be parsed, and the caller then leaves the box
// out.
QWidget *DeliveryControlViewScreen::_buildRecurringInfo(const Json::Value *info)
{
    if (!info)
        return nullptr;
    const std::optional<Json::Object> plan = Delivery::parseRepeatInfo(*info);
    if (!plan)
        return nullptr;
    const Json::Value *frequency = plan->if_contains("frequency");
    // The frequency row is made even when the plan lacks that key, with an empty value; the
    // interval, end and count rows appear only when their keys exist. An interval of 2 reads
    // "Every 2".
    QList<QWidget *> rows{DeliveryCard::_buildInfoRow(
        QStringLiteral("Frequency"), frequency ? QString::fromStdString(Json::mapText(*frequency)) : QString())};
    if (const Json::Value *interval = plan->if_contains("interval"))
        rows.append(DeliveryCard::_buildInfoRow(
            QStringLiteral("Interval"), QStringLiteral("Every ") + QString::fromStdString(Json::mapText(*interval))));
    if (const Json::Value *ends = plan->if_contains("ends"))
        rows.append(DeliveryCard::_buildInfoRow(QStringLiteral("Ends"), QString::fromStdString(Json::mapText(*ends))));
    if (const Json::Value *count = plan->if_contains("count"))
        rows.append(
            DeliveryCard::_buildInfoRow(QStringLiteral("Remaining"), QString::fromStdString(Json::mapText(*count))));
    return DeliveryCard::_buildRecurringBox(QStringLiteral("Recurring Delivery"), rows);
}

// The row is copied for the same reason as in the quick-action sheet, and because the edit button
// needs it long after this call began.
QCoro::Task<> DeliveryControlViewScreen::_showDeliveryDetails(QWidget *context, Json::Object row)
{
    QString scheduled = QStringLiteral("N/A");
    // The kind is checked before get_string(), which requires a string. A missing, non-string or
    // unreadable date leaves "N/A" in place; a readable one is shown in local time.
    if (const Json::Value *date = member(row, "delivered_date"); date && date->is_string()) {
        if (const std::optional<DateTimeValue> read = DateText::parse(Json::toQString(date->get_string())))
            scheduled = DateText::format(*read, u"MMM dd, yyyy • HH:mm", DateZone::Local);
    }
    // Missing or null members do not shorten these sections: their rows stay and show "N/A".
    QList<QWidget *> sections{
        DeliveryCard::_buildInfoSection({_buildInfoRow(QStringLiteral("Status"), member(row, "state_delivery")),
                                         _buildInfoRow(QStringLiteral("Type"), member(row, "type_delivery")),
                                         _buildInfoRow(QStringLiteral("Code"), member(row, "delivery_code")),
                                         DeliveryCard::_buildInfoRow(QStringLiteral("Scheduled Date"), scheduled)},
                                        MaterialIcon::info, QStringLiteral("Delivery Information")),
        DeliveryCard::_buildInfoSection({_buildInfoRow(QStringLiteral("Name"), member(row, "receiver_name")),
                                         _buildInfoRow(QStringLiteral("Phone"), member(row, "receiver_phone")),
                                         _buildInfoRow(QStringLiteral("Address"), member(row, "receiver_address"))},
                                        MaterialIcon::person, QStringLiteral("Receiver Information")),
    };
    // The box needs both the flag and a readable plan; a plan left on a row whose flag is off is
    // not shown.
    if (Json::isOn(member(row, "is_recurring"))) {
        if (QWidget *box = _buildRecurringInfo(member(row, "repeat_info")))
            sections.append(box);
    }
    const Json::Value *name = member(row, "receiver_name");
    // Only an absent or null name falls back to the general title.
    const QString title =
        name && !name->is_null() ? QString::fromStdString(Json::mapText(*name)) : QStringLiteral("Delivery Details");
    auto *sheet = new DeliveryDetailsSheet(title, sections, QStringLiteral("Close"), QStringLiteral("Edit Delivery"));
    sheet->setObjectName(QStringLiteral("boardDetailsSheet"));
    // The navigator is found before the sheet is closed, since a closed sheet may no longer lead
    // to one. Closing first also keeps the form from opening on top of the sheet.
    QObject::connect(sheet->editButton(), &QPushButton::clicked, sheet, [sheet, row] {
        Navigator *navigator = Navigator::of(sheet);
        if (!navigator)
            return;
        navigator->close(sheet);
        navigator->open(new DeliveryControlFormScreen(false, std::nullopt, row));
    });
    co_await DeliveryDetailsSheet::open(context, sheet);
}
