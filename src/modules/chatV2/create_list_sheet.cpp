/*
 * Shows a sheet that names a new chat list and picks its rooms. The sheet owns the selection as a
 * list of room ids; rows only report clicks through toggled and are then redrawn from that list.
 * create() checks the input, hands name and ids to ChatRoomLists, then resets the sheet and closes
 * it. Rooms without an id are listed but cannot be chosen.
 */
#include "modules/chatV2/create_list_sheet.h"

#include "modules/chatV2/chat_room_lists.h"
#include "platform/navigator.h"
#include "platform/text_editing_controller.h"
#include "shared/network/color_manager.h"
#include "widgets/chat/initials_avatar.h"
#include "widgets/formFields/outlined_text_field.h"
#include "widgets/text/plain_label.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>
#include <QVariantAnimation>

namespace {

constexpr int rowHeight = 56;
constexpr int listMaxHeight = 360;
constexpr int sheetRadius = 20;
const QColor indigo = QColor::fromRgba(0xFF6366F1);
const QColor violet = QColor::fromRgba(0xFF8B5CF6);
const QColor dividerColor = QColor::fromRgba(0xFFE0E0E0);

// At full share the tint has an alpha of 0.08, and at a share of 0.5 it has 0.04, so it fades
// along with the selection.
QColor faint(QColor color, double share)
{
    color.setAlphaF(float(0.08 * share));
    return color;
}

OutlinedFieldLook nameLook()
{
    OutlinedFieldLook look;
    look.enabledBorder = QColor::fromRgba(0xFF9E9E9E);
    look.focusedBorder = ColorManager::mainColor;
    look.disabledBorder = QColor::fromRgba(0xFFBDBDBD);
    look.labelColor = QColor::fromRgba(0xFF616161);
    look.radius = 4;
    return look;
}

QWidget *divider(QWidget *parent)
{
    auto *line = new QWidget(parent);
    line->setFixedHeight(1);
    // A plain widget does not paint its Window colour by itself; this makes the palette entry
    // below visible.
    line->setAutoFillBackground(true);
    QPalette palette = line->palette();
    palette.setColor(QPalette::Window, dividerColor);
    line->setPalette(palette);
    return line;
}

} // namespace

// Builds one row from a copy of the room. _selectedness runs from 0 to 1 and is what paintEvent()
// draws from, while _selected holds the state the row is heading for.
CreateListRow::CreateListRow(const CreateListSheet::Room &room, QWidget *parent)
    : QWidget(parent), _room(room), _check(new QCheckBox(this)), _look(new QVariantAnimation(this))
{
    setObjectName(QStringLiteral("roomRow"));
    setFixedHeight(rowHeight);
    setCursor(Qt::PointingHandCursor);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(16, 0, 12, 0);
    row->setSpacing(12);
    InitialsAvatar::Look look;
    // Without the picture flag the row gets the dark main colour, no image and the room fallback,
    // even if room.image is set.
    if (!room.picture) {
        look.background = ColorManager::mainColorDark;
        look.foreground = Qt::white;
    }
    row->addWidget(new InitialsAvatar(
        room.displayName, room.picture ? room.image : QString(), look,
        QLatin1String(room.picture ? InitialsAvatar::personFallback : InitialsAvatar::roomFallback), this));
    auto *name = new QLabel(room.displayName, this);
    name->setObjectName(QStringLiteral("roomName"));
    name->setTextFormat(Qt::PlainText);
    name->setStyleSheet(QStringLiteral("background: transparent;"));
    row->addWidget(name, 1);
    _check->setObjectName(QStringLiteral("roomCheck"));
    _check->setEnabled(room.id.has_value());
    // clicked comes only from the user, not from setChecked(), so setSelected() can set the box
    // without toggling the selection again.
    connect(_check, &QCheckBox::clicked, this, &CreateListRow::toggled);
    row->addWidget(_check);

    _look->setDuration(selectMs);
    connect(_look, &QVariantAnimation::valueChanged, this, [this](const QVariant &value) {
        _selectedness = value.toDouble();
        update();
    });
}

// Brings the row in line with the sheet's selection. It is called for every row at each change, so
// an unchanged row returns before it restarts its animation.
void CreateListRow::setSelected(bool selected)
{
    // Set before the early return, so that the box matches the sheet even when the row's own state
    // has not changed.
    _check->setChecked(selected);
    if (selected == _selected)
        return;
    _selected = selected;
    _look->stop();
    // Starts from the value now shown, so a quick second click does not jump: a row that has
    // reached 0.4 on its way in fades from 0.4 back to 0.
    _look->setStartValue(_selectedness);
    _look->setEndValue(selected ? 1.0 : 0.0);
    _look->start();
}

bool CreateListRow::isChecked() const
{
    return _check->isChecked();
}

void CreateListRow::paintEvent(QPaintEvent *)
{
    // An unselected row paints no ground of its own.
    if (_selectedness <= 0)
        return;
    QPainter painter(this);
    QLinearGradient ground(0, 0, width(), 0);
    ground.setColorAt(0, faint(indigo, _selectedness));
    ground.setColorAt(1, faint(violet, _selectedness));
    painter.fillRect(rect(), ground);
    QColor bar = indigo;
    bar.setAlphaF(float(_selectedness));
    painter.fillRect(QRect(0, 0, 3, height()), bar);
}

// Makes the whole row clickable, not just its box. A release outside the row cancels the click,
// and a row without an id ignores it.
void CreateListRow::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && _room.id)
        emit toggled();
    QWidget::mouseReleaseEvent(event);
}

CreateListSheet::CreateListSheet(QList<Room> rooms, QWidget *parent)
    : QWidget(parent), _name(new TextEditingController(QString(), this))
{
    setObjectName(QStringLiteral("createListSheet"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(20, 20, 20, 20);
    column->setSpacing(16);

    auto *title = new PlainLabel(QStringLiteral("Create List Filter"), this);
    title->setObjectName(QStringLiteral("sheetTitle"));
    QFont font = title->font();
    font.setPixelSize(20);
    font.setWeight(QFont::Bold);
    title->setFont(font);
    column->addWidget(title);

    _nameField = new OutlinedTextField(_name, QStringLiteral("Name"), {}, true, nameLook(), false, 1, 0, this);
    _nameField->setObjectName(QStringLiteral("listName"));
    column->addWidget(_nameField);

    if (rooms.isEmpty()) {
        auto *none = new PlainLabel(QStringLiteral("No chats found"), this);
        none->setObjectName(QStringLiteral("noChats"));
        none->setAlignment(Qt::AlignCenter);
        none->setStyleSheet(QStringLiteral("color: #757575; padding: 24px;"));
        column->addWidget(none);
    } else {
        auto *scroll = new QScrollArea(this);
        scroll->setObjectName(QStringLiteral("roomChecklist"));
        scroll->setFrameShape(QFrame::NoFrame);
        scroll->setWidgetResizable(true);
        scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        auto *list = new QWidget(scroll);
        auto *rowsColumn = new QVBoxLayout(list);
        rowsColumn->setContentsMargins(0, 0, 0, 0);
        rowsColumn->setSpacing(0);
        for (const Room &room : std::as_const(rooms)) {
            // A divider goes in front of each row but the first, so none follows the last row.
            if (!_rows.isEmpty())
                rowsColumn->addWidget(divider(list));
            auto *row = new CreateListRow(room, list);
            connect(row, &CreateListRow::toggled, this, [this, row] {
                if (row->room().id)
                    toggleRoomSelection(*row->room().id);
            });
            rowsColumn->addWidget(row);
            _rows.append(row);
        }
        rowsColumn->addStretch();
        scroll->setWidget(list);
        // Counts 57 pixels for each row with its divider, up to the limit: 4 rows ask for 228,
        // while 7 would need 399 and get 360, and the rest scrolls.
        scroll->setMinimumHeight(std::min(listMaxHeight, int(_rows.size()) * (rowHeight + 1)));
        column->addWidget(scroll, 1);
    }

    _create = new QPushButton(QStringLiteral("Create"), this);
    _create->setObjectName(QStringLiteral("createList"));
    _create->setCursor(Qt::PointingHandCursor);
    _create->setMinimumHeight(48);
    _create->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: white; border: none; border-radius: "
                                          "10px; font-weight: 600; font-size: 16px; }")
                               .arg(ColorManager::mainColor.name()));
    // The returned task may be dropped here: a QCoro task starts at once and runs on without its
    // handle.
    connect(_create, &QPushButton::clicked, this, [this] { create(); });
    column->addWidget(_create);
}

// removeOne() returns false when the id is absent, and only then is it appended. No id is held
// twice, and the order is that of the clicks: 5, 9, 5 leaves just 9.
void CreateListSheet::toggleRoomSelection(qint64 id)
{
    if (!_selection.removeOne(id))
        _selection.append(id);
    _redraw();
}

// Passes the selection on to every row, matched by id, so two rows with the same id change
// together.
void CreateListSheet::_redraw()
{
    for (CreateListRow *row : std::as_const(_rows))
        row->setSelected(row->room().id && _selection.contains(*row->room().id));
}

// An empty name or selection emits refused and leaves the sheet open with its input. Otherwise the
// list is added first, and the fields are cleared only afterwards.
QCoro::Task<> CreateListSheet::create()
{
    const QString name = _name->text();
    if (name.isEmpty() || _selection.isEmpty()) {
        emit refused(QStringLiteral("Please fill all fields"));
        co_return;
    }
    // The sheet may be destroyed while the list is being added, so no member is touched after the
    // wait until this pointer has been tested.
    const QPointer<CreateListSheet> self(this);
    // A copy, so that clicks made during the wait do not alter what is being added.
    const QList<qint64> chosen = _selection;
    co_await ChatRoomLists::add(name, chosen);
    if (!self)
        co_return;
    _name->setText(QString());
    _selection.clear();
    _redraw();
    if (Navigator *navigator = Navigator::of(this))
        navigator->close(this, true);
}

void CreateListSheet::paintEvent(QPaintEvent *)
{
    // A sheet with rounded top corners on the barrier.
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath ground;
    // The shape reaches one radius below the widget, which puts its lower rounded corners out of
    // sight and leaves the bottom edge square.
    ground.addRoundedRect(QRectF(rect()).adjusted(0, 0, 0, sheetRadius), sheetRadius, sheetRadius);
    painter.fillPath(ground, palette().color(QPalette::Window));
}
