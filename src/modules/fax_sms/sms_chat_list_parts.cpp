/*
 * Turns one SMS conversation record into what the list shows, either a row of table cells or a
 * painted card. Both read the record through SmsChat and share the pill, the message box and the
 * owner text, so a change to one of these shows in both layouts. The table cells follow the order
 * of the column titles, and the two must be changed together.
 */
#include "modules/fax_sms/sms_chat_list_parts.h"

#include "core/translations/app_translations.h"
#include "modules/fax_sms/sms_chat_records.h"
#include "platform/material_icon.h"
#include "shared/network/color_manager.h"
#include "shared/utilities/bidi_text.h"
#include "widgets/formFields/text_custom_field.h"
#include "widgets/text/plain_label.h"

#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QVBoxLayout>

namespace {

const QColor offWhite = QColor::fromRgba(0xFFFAFAFA);
const QColor lightBlue = QColor::fromRgba(0xFFE3F2FD);

QString translated(const char *key)
{
    return AppTranslations::tr(QLatin1String(key));
}

// Plain text format is set because a QLabel otherwise guesses the format, and a name with tags in
// it would be rendered as rich text.
QLabel *selectable(const QString &text, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    return label;
}

// Works on a copy, so the shared colour keeps its own alpha; alpha runs from 0 (clear) to 1
// (opaque).
QColor amber(float alpha)
{
    QColor made = ColorManager::primaryBTNColorYellow;
    made.setAlphaF(alpha);
    return made;
}

} // namespace

namespace SmsChatListParts {

QStringList columns()
{
    return {translated("Models.Chatgroup.last_message"), translated("Models.Chatgroup.with"),
            translated("Models.Chatgroup.status"), translated("Models.FaxGroup.owner"),
            translated("Models.Chatgroup.date")};
}

QLabel *statusPill(const Json::Object &record, QWidget *parent)
{
    const SmsChat::StatusLook look = SmsChat::statusLook(record.if_contains("status"));
    auto *pill = new PlainLabel(look.label, parent);
    pill->setObjectName(QStringLiteral("statusPill"));
    pill->setAlignment(Qt::AlignCenter);
    pill->setFixedWidth(pillWidth);
    pill->setStyleSheet(QStringLiteral("QLabel { background: %1; color: white; border-radius: 12px; padding: 4px; }")
                            .arg(look.colour.name()));
    return pill;
}

ClampedLabel *messageBox(const Json::Object &record, QWidget *parent)
{
    auto *box = new ClampedLabel(SmsChat::messageText(SmsChat::latestMessage(record)), 2, parent);
    box->setObjectName(QStringLiteral("lastMessage"));
    box->setStyleSheet(
        QStringLiteral("QLabel { background: %1; border-radius: 8px; padding: 6px 8px; color: #212121; }")
            .arg(lightBlue.name()));
    return box;
}

QString ownerLine(const Json::Object &record)
{
    return BidiText::labelled(translated("Models.FaxGroup.owner"),
                              SmsChat::ownerName(record).value_or(translated("Resources.Sections.empty")),
                              QStringLiteral(" : "));
}

// The owner cell has three cases: an employee with a name gives the bare name, an employee object
// without one gives the labelled line from ownerLine(), and no employee object gives the
// empty-section text alone. The three widgets are made without a parent, so the caller has to take
// them over.
QVariantList tableCells(const Json::Object &record)
{
    QString owner = translated("Resources.Sections.empty");
    if (const std::optional<QString> name = SmsChat::ownerName(record))
        owner = *name;
    else if (Json::object(record, "employee"))
        owner = ownerLine(record);
    return {QVariant::fromValue<QWidget *>(messageBox(record)),
            QVariant::fromValue<QWidget *>(selectable(SmsChat::title(record), nullptr)),
            QVariant::fromValue<QWidget *>(statusPill(record)), owner,
            SmsChat::dateText(SmsChat::latestMessage(record))};
}

// The record is copied, since a tap can come long after the caller's record is gone. The fill
// depends on the position alone: index 0 and 2 are even, 1 and 3 odd.
SmsChatCard::SmsChatCard(const Json::Object &record, int index, std::function<void(const Json::Object &)> onTap,
                         QWidget *parent)
    : QFrame(parent), _record(record), _even(index % 2 == 0), _onTap(std::move(onTap))
{
    setObjectName(QStringLiteral("smsChatCard"));
    setCursor(Qt::PointingHandCursor);
    const Json::Object latest = SmsChat::latestMessage(record);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(12, 12, 12, 12);
    row->setSpacing(8);

    const qint64 unread = SmsChat::unreadCount(record);
    // Without unread messages no icon is built and the text column starts at the left margin.
    if (unread > 0) {
        auto *icon = new QWidget(this);
        icon->setFixedSize(36, 36);
        MaterialIcon::label(MaterialIcon::chatBubbleOutline, 28, ColorManager::mainColor, icon)->move(0, 6);
        _badge = new PlainLabel(QString::number(unread), icon);
        _badge->setObjectName(QStringLiteral("unreadBadge"));
        _badge->setAlignment(Qt::AlignCenter);
        _badge->setStyleSheet(QStringLiteral("QLabel { background: %1; color: white; border-radius: 8px; "
                                             "font-size: 10px; padding: 0 3px; }")
                                  .arg(ColorManager::red.name()));
        // The size is taken after the style is set, as font size and padding change it. The badge
        // then goes against the icon's right edge: a 10 wide label counts as 16 and stands at 36 -
        // 16 = 20, a 24 wide one at 12.
        _badge->adjustSize();
        _badge->setMinimumWidth(16);
        _badge->move(36 - std::max(16, _badge->width()), 0);
        row->addWidget(icon, 0, Qt::AlignTop);
    }

    auto *column = new QVBoxLayout;
    column->setSpacing(6);
    auto *top = new QHBoxLayout;
    _title = selectable(SmsChat::title(record), this);
    _title->setObjectName(QStringLiteral("title"));
    QFont bold = _title->font();
    bold.setBold(true);
    bold.setPixelSize(16);
    _title->setFont(bold);
    top->addWidget(_title, 1);
    _date = new PlainLabel(SmsChat::dateText(latest), this);
    _date->setObjectName(QStringLiteral("date"));
    _date->setStyleSheet(QStringLiteral("color: #757575;"));
    top->addWidget(_date);
    column->addLayout(top);

    auto *ownerRow = new QHBoxLayout;
    _owner = new ElidedLabel(ownerLine(record), this);
    _owner->setObjectName(QStringLiteral("owner"));
    _owner->setFixedWidth(pillWidth);
    ownerRow->addWidget(_owner);
    ownerRow->addStretch();
    _pill = statusPill(record, this);
    ownerRow->addWidget(_pill);
    column->addLayout(ownerRow);

    _sender = new PlainLabel(
        QStringLiteral("Last Message From ") + Json::text(latest, "sender_name", QStringLiteral(" ")), this);
    _sender->setObjectName(QStringLiteral("sender"));
    _sender->setTextFormat(Qt::PlainText);
    column->addWidget(_sender);
    _message = messageBox(record, this);
    column->addWidget(_message);
    column->addStretch();
    row->addLayout(column, 1);
}

void SmsChatCard::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(ColorManager::primaryBTNColorYellow, 1));
    painter.setBrush(_even ? amber(0.35f) : offWhite);
    // The 1 pixel pen is centred on the outline, so half a pixel of inset keeps the whole stroke
    // inside the card: at 300 wide it runs from 0.5 to 299.5.
    painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 12, 12);
}

void SmsChatCard::mouseReleaseEvent(QMouseEvent *event)
{
    QFrame::mouseReleaseEvent(event);
    // A press dragged off the card and released outside does nothing. An empty callback is
    // skipped, as calling one would throw.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && _onTap)
        _onTap(_record);
}

} // namespace SmsChatListParts
