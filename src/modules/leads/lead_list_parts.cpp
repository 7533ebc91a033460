/*
 * Turns a lead into the two shapes the list shows: a row of table cells and a painted card. Both
 * take their texts from shownText and formatDateTime, which rest on LeadRecord::textOf, so a
 * missing member and a null one are treated alike. The column order ties columns, tableOptions and
 * tableCells together and has to change in all three at once. A LeadCard keeps its own copy of the
 * lead, fills its labels once in the constructor and later changes only its background, when its
 * index moves.
 */
#include "modules/leads/lead_list_parts.h"

#include "core/translations/app_translations.h"
#include "modules/leads/lead_record.h"
#include "platform/leading_edge.h"
#include "platform/material_icon.h"
#include "shared/network/color_manager.h"
#include "shared/utilities/date_text.h"
#include "widgets/formFields/text_custom_field.h"

#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QVBoxLayout>

namespace {

const QString notAvailable = QStringLiteral("N/A");
const QColor infoGrey = QColor::fromRgba(0xFF757575);

// Takes the colour by value, so the shared main colour keeps its own alpha.
QColor tint(QColor color, float alpha)
{
    color.setAlphaF(alpha);
    return color;
}

} // namespace

namespace LeadListParts {

// The texts are looked up at each call, so headers already handed out keep the language they were
// made in.
QStringList columns()
{
    return {AppTranslations::tr(QStringLiteral("Models.Leads.is_business")),
            AppTranslations::tr(QStringLiteral("Models.Leads.status")),
            AppTranslations::tr(QStringLiteral("Models.Leads.name")),
            AppTranslations::tr(QStringLiteral("Models.Leads.email")),
            AppTranslations::tr(QStringLiteral("Models.Leads.phone")),
            AppTranslations::tr(QStringLiteral("Models.FaxGroup.last_updated"))};
}

GenericTableOptions tableOptions()
{
    GenericTableOptions options;
    // Counted from 0, so 1 is the status, the second entry of columns and of tableCells.
    options.badgeColumns = {1};
    options.badgeColors = {{1, ColorManager::mainColor}};
    return options;
}

QString shownText(const Json::Object &lead, std::string_view key)
{
    return LeadRecord::textOf(lead, key).value_or(notAvailable);
}

QString formatDateTime(const Json::Object &lead, std::string_view key, const QString &pattern)
{
    const std::optional<QString> text = LeadRecord::textOf(lead, key);
    return text ? DateText::reformat(*text, pattern) : QString();
}

QVariantList tableCells(const Json::Object &lead, const QString &statusName, const QDateTime &now)
{
    // The presence test comes first because formatDateTime gives an empty text for a missing
    // value, and the cell should show now instead.
    const QString updated = LeadRecord::textOf(lead, "updated_at") ? formatDateTime(lead, "updated_at", tablePattern)
                                                                   : DateText::format(now, tablePattern);
    return {Json::isOn(lead, "is_business") ? QStringLiteral("True") : QStringLiteral("False"),
            statusName,
            shownText(lead, "name"),
            shownText(lead, "email"),
            shownText(lead, "phone"),
            updated};
}

LeadCard::LeadCard(const Json::Object &lead, int index, const QString &statusName, LeadAction onTap, QWidget *parent)
    : QFrame(parent), _lead(lead), _plain(index % 2 != 0), _onTap(std::move(onTap))
{
    setObjectName(QStringLiteral("leadCard"));
    setCursor(Qt::PointingHandCursor);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(16, 14, 16, 14);
    column->setSpacing(8);

    auto *top = new QHBoxLayout;
    top->setSpacing(8);
    _name = new ElidedLabel(shownText(lead, "name"), this);
    _name->setObjectName(QStringLiteral("leadName"));
    _name->setToolTip(_name->fullText());
    QFont bold = _name->font();
    bold.setBold(true);
    bold.setPointSize(18);
    _name->setFont(bold);
    _name->setAlignment(Qt::AlignLeading | Qt::AlignVCenter);
    top->addWidget(_name, 1);
    _status = new QLabel(statusName, this);
    _status->setObjectName(QStringLiteral("statusPill"));
    _status->setTextFormat(Qt::PlainText);
    QFont pillFont = _status->font();
    pillFont.setPixelSize(12);
    pillFont.setWeight(QFont::DemiBold);
    _status->setFont(pillFont);
    // HexArgb keeps the alpha in the colour name; the plain name() used for the text colour drops
    // it and would make the pill solid.
    _status->setStyleSheet(
        QStringLiteral("QLabel { background: %1; color: %2; border-radius: 11px; padding: 3px 10px; }")
            .arg(tint(ColorManager::mainColor, 0.15f).name(QColor::HexArgb), ColorManager::mainColor.name()));
    top->addWidget(_status, 0, Qt::AlignVCenter);
    column->addLayout(top);

    _email = _infoRow(column, MaterialIcon::email, shownText(lead, "email"), "leadEmail");
    _phone = _infoRow(column, MaterialIcon::phone, shownText(lead, "phone"), "leadPhone");
    auto *divider = new QFrame(this);
    divider->setObjectName(QStringLiteral("divider"));
    divider->setFixedHeight(1);
    divider->setStyleSheet(QStringLiteral("background: %1; border: none;").arg(ColorManager::gray.name()));
    column->addWidget(divider);
    // Unlike the rows above, a lead without this date shows an empty text here, not "N/A".
    _created = _infoRow(column, MaterialIcon::schedule, formatDateTime(lead, "created_at", cardPattern), "leadCreated");
    QFont small = _created->font();
    small.setPixelSize(12);
    _created->setFont(small);
    // Takes up the spare height, so the rows stay together at the top of a tall card.
    column->addStretch();
}

void LeadCard::setIndex(int index)
{
    // Only the parity counts: a move from row 2 to row 4 paints nothing anew, one from 2 to 3
    // does.
    const bool plain = index % 2 != 0;
    if (plain == _plain)
        return;
    _plain = plain;
    update();
}

ElidedLabel *LeadCard::_infoRow(QBoxLayout *column, char32_t icon, const QString &text, const char *name)
{
    auto *row = new QHBoxLayout;
    row->setSpacing(8);
    row->addWidget(MaterialIcon::label(MaterialIcon::Glyph(icon), 16, infoGrey, this));
    auto *label = new ElidedLabel(text, this);
    label->setObjectName(QLatin1String(name));
    label->setAlignment(Qt::AlignLeading | Qt::AlignVCenter);
    // The icon also picks the text colour: the schedule row is grey like its icon, the others
    // nearly black.
    label->setStyleSheet(
        QStringLiteral("color: %1;").arg(icon == MaterialIcon::schedule ? infoGrey.name() : QStringLiteral("#212121")));
    row->addWidget(label, 1);
    column->addLayout(row);
    return label;
}

void LeadCard::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The half pixels centre the one-pixel border on the pixel grid, and the bottom leaves room
    // for the shadow. At a height of 180 the card ends at 177.5 and its shadow, 2 lower, at 179.5,
    // still inside the widget.
    const QRectF card = QRectF(rect()).adjusted(0.5, 0.5, -1.5, -2.5);
    if (!_plain) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(tint(ColorManager::mainColor, 0.1f));
        painter.drawRoundedRect(card, 16, 16);
        return;
    }
    // A slight shadow under the white card.
    painter.setPen(Qt::NoPen);
    // Drawn before the card, so the white fill covers all of it but the strip below. The tinted
    // card returns earlier, as a shadow would show through its translucent fill.
    painter.setBrush(QColor(0, 0, 0, 18));
    painter.drawRoundedRect(card.translated(0, 2), 16, 16);
    painter.setPen(QPen(tint(ColorManager::mainColor, 0.35f), 1));
    painter.setBrush(Qt::white);
    painter.drawRoundedRect(card, 16, 16);
}

void LeadCard::mouseReleaseEvent(QMouseEvent *event)
{
    QFrame::mouseReleaseEvent(event);
    // The button release arrives here even when the pointer has left the card, so dragging off
    // before letting go cancels the tap.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && _onTap)
        _onTap(_lead);
}

} // namespace LeadListParts
