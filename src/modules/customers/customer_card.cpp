/*
 * Lays out one customer as a card and paints its background and its payment button by hand. The
 * constructor reads the customer object once and fills the labels, so a card does not follow later
 * changes of the record. The last transaction read there gives the summary, decides whether the
 * button exists and supplies the amount handed to its callback. Mouse presses that reach the card
 * itself are paired with their release to make a tap.
 */
#include "modules/customers/customer_card.h"

#include "core/translations/app_translations.h"
#include "modules/customers/customer_fields.h"
#include "modules/customers/customer_view_screen.h"
#include "platform/material_icon.h"
#include "shared/network/color_manager.h"
#include "widgets/text/selectable_link_text.h"

#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

namespace {

constexpr QRgb paymentGreen = 0xFF4CAF50;
constexpr QRgb greyText = 0xFF64748B;
constexpr int radius = 12;

// The colour at that opacity over the background, as an opaque colour.
QColor tinted(const QColor &color, const QColor &background, double opacity)
{
    // Adding 0.5 before the cut to int rounds to the nearest step: 100 over 255 at 0.2 gives 20 +
    // 204 + 0.5 = 224.5, so 224.
    const auto mix = [opacity](int over, int under) { return int(over * opacity + under * (1 - opacity) + 0.5); };
    return QColor(mix(color.red(), background.red()), mix(color.green(), background.green()),
                  mix(color.blue(), background.blue()));
}

QFont pixelFont(int pixels, QFont::Weight weight = QFont::Normal)
{
    QFont font;
    font.setPixelSize(pixels);
    font.setWeight(weight);
    return font;
}

QLabel *caption(const QString &text, QWidget *parent)
{
    // Static, so the font is built on the first call and shared by the captions of later cards.
    static const QFont font = pixelFont(12, QFont::Medium);
    auto *label = new QLabel(text, parent);
    // Without this, QLabel guesses the format and could render a text that looks like HTML as rich
    // text.
    label->setTextFormat(Qt::PlainText);
    label->setFont(font);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, QColor::fromRgba(greyText));
    label->setPalette(palette);
    return label;
}

// A value on one line, which the user can select unless told otherwise.
QLabel *value(const QString &text, QWidget *parent, bool selectable = true)
{
    static const QFont font = pixelFont(14, QFont::DemiBold);
    // With no link kinds set, the link text serves here only to make the value selectable.
    QLabel *label =
        selectable ? new SelectableLinkText(text, SelectableLinkText::Kinds(), {}, parent) : new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(false);
    label->setFont(font);
    // Ignored drops the text's width from the layout's reckoning, so a long value is cut off
    // instead of widening its column.
    label->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    return label;
}

// The green "add payment" button: a plus in a circle and the label, in white.
class AddPaymentButton : public QAbstractButton {
public:
    // The label is kept as the button's text, which sizeHint() and paintEvent() both measure; the
    // font must therefore be set on the button itself.
    AddPaymentButton(const QString &label, QWidget *parent) : QAbstractButton(parent)
    {
        setObjectName(QStringLiteral("addPayment"));
        setText(label);
        setFont(pixelFont(14, QFont::DemiBold));
        setCursor(Qt::PointingHandCursor);
        setFocusPolicy(Qt::StrongFocus);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    }

    // Icon 20, gap 8, the text and 32 for the sides: a text 92 wide asks for 152 by 40.
    QSize sizeHint() const override { return {20 + 8 + fontMetrics().horizontalAdvance(text()) + 32, 40}; }

protected:
    // QAbstractButton draws nothing of its own, so the fill, the pressed state and the focus mark
    // all have to come from here.
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        QColor fill = QColor::fromRgba(paymentGreen);
        if (isDown())
            fill = fill.darker(115);
        painter.setBrush(fill);
        painter.drawRoundedRect(QRectF(rect()), 8, 8);
        const int content = 20 + 8 + fontMetrics().horizontalAdvance(text());
        // Centres icon and text together but keeps 8 pixels at the leading side when they do not
        // fit. With a width of 300 and a content of 120, x is 90.
        int x = std::max(8, (width() - content) / 2);
        // Mirrors the start, which matters once the content is too wide: at width 100 and content
        // 120, x goes from 8 to -28, so the content ends 8 pixels from the right edge.
        if (layoutDirection() == Qt::RightToLeft)
            x = width() - x - content;
        const bool mirrored = layoutDirection() == Qt::RightToLeft;
        const int iconX = mirrored ? x + content - 20 : x;
        painter.drawPixmap(iconX, (height() - 20) / 2,
                           MaterialIcon::pixmap(MaterialIcon::addCircleOutline, 20, Qt::white));
        painter.setPen(Qt::white);
        // Right to left, the text comes first and the icon last: with x at 90 and a content of
        // 120, the text takes 90 to 182 and the icon starts at 190.
        const QRect textRect(mirrored ? x : x + 28, 0, content - 28, height());
        painter.drawText(textRect, Qt::AlignVCenter | Qt::AlignLeading, text());
        if (hasFocus()) {
            painter.setPen(QPen(Qt::white, 1, Qt::DotLine));
            painter.setBrush(Qt::NoBrush);
            painter.drawRoundedRect(QRectF(rect()).adjusted(3, 3, -3, -3), 6, 6);
        }
    }
};

} // namespace

CustomerCard::Labels CustomerCard::Labels::translated()
{
    // Filled by position in the order of the members of Labels. All are strings, so a swapped pair
    // would compile and show the wrong captions.
    return {AppTranslations::tr(QStringLiteral("Models.Customer.account_id")),
            AppTranslations::tr(QStringLiteral("Models.Customer.name")),
            AppTranslations::tr(QStringLiteral("Models.Customer.billing_start_date")),
            AppTranslations::tr(QStringLiteral("Models.Customer.account_summary")),
            AppTranslations::tr(QStringLiteral("Models.Customer.email")),
            AppTranslations::tr(QStringLiteral("Models.Customer.phone")),
            AppTranslations::tr(QStringLiteral("Resources.Actions.add_payment"))};
}

bool CustomerCard::isPhoneLink(const QUrl &url)
{
    return url.toString().startsWith(QLatin1String("tel:"));
}

CustomerCard::CustomerCard(const Json::Object &customer, int index, const Labels &labels, std::function<void()> onTap,
                           std::function<void(double amount)> onAddPayment, QWidget *parent)
    : QWidget(parent), _even(index % 2 == 0), _onTap(std::move(onTap))
{
    setObjectName(QStringLiteral("customerCard"));
    setCursor(Qt::PointingHandCursor);
    using CustomerFields::textOrEmpty;
    // Read once, so the summary, the test for the button and the amount it passes on agree with
    // each other.
    const CustomerFields::LastTransaction last = CustomerFields::lastTransaction(customer);

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(16, 12, 16, 12);
    column->setSpacing(6);

    // A missing and an empty organisation are treated alike: no label is made and _heading stays
    // null.
    if (const std::optional<QString> organization = CustomerFields::valueText(customer, "organization_name");
        organization && !organization->isEmpty()) {
        static const QFont font = pixelFont(17, QFont::Bold);
        _heading = new QLabel(CustomerViewScreen::capitalizeFirstLetter(*organization), this);
        _heading->setObjectName(QStringLiteral("heading"));
        _heading->setTextFormat(Qt::PlainText);
        _heading->setFont(font);
        _heading->setAlignment(Qt::AlignCenter);
        _heading->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        column->addWidget(_heading);
    }

    auto *columns = new QHBoxLayout;
    columns->setSpacing(16);
    _left = new QWidget(this);
    auto *left = new QVBoxLayout(_left);
    left->setContentsMargins(0, 0, 0, 0);
    left->setSpacing(2);
    left->addWidget(caption(labels.accountId, _left));
    left->addWidget(value(textOrEmpty(customer, "account_id"), _left));
    left->addWidget(caption(labels.name, _left));
    left->addWidget(value(CustomerViewScreen::capitalizeFirstLetter(textOrEmpty(customer, "salutation")) +
                              QLatin1Char(' ') + textOrEmpty(customer, "name"),
                          _left));
    _right = new QWidget(this);
    auto *right = new QVBoxLayout(_right);
    right->setContentsMargins(0, 0, 0, 0);
    right->setSpacing(2);
    right->addWidget(caption(labels.billingStartDate, _right));
    // Not selectable, so this plain label leaves mouse presses to the card and a tap on the date
    // opens the record.
    right->addWidget(value(textOrEmpty(customer, "billing_start_date"), _right, false));
    right->addWidget(caption(labels.accountSummary, _right));
    _summary = value(QStringLiteral("$") + CustomerFields::amountText(last.amount), _right);
    _summary->setObjectName(QStringLiteral("accountSummary"));
    right->addWidget(_summary);
    // Equal stretch shares the width evenly, up to the maximum that resizeEvent() sets for both
    // columns.
    columns->addWidget(_left, 1);
    columns->addWidget(_right, 1);
    column->addLayout(columns);

    static const QFont linkFont = pixelFont(14);
    column->addWidget(caption(labels.email, this));
    _email = new SelectableLinkText(textOrEmpty(customer, "email"), SelectableLinkText::Email | SelectableLinkText::Web,
                                    {}, this);
    _email->setFont(linkFont);
    column->addWidget(_email);
    column->addWidget(caption(labels.phone, this));
    // Web links are recognised here too, but isPhoneLink decides which links may open, and it
    // accepts "tel:" alone.
    _phone = new SelectableLinkText(textOrEmpty(customer, "phone"), SelectableLinkText::Web | SelectableLinkText::Tel,
                                    isPhoneLink, this);
    _phone->setFont(linkFont);
    column->addWidget(_phone);
    // Takes up spare height, which keeps the button at the bottom of a card taller than its
    // content.
    column->addStretch();

    if (!last.isPayment()) {
        _addPayment = new AddPaymentButton(labels.addPayment, this);
        // The amount is captured by value, so the callback gets the last transaction as it was
        // when the card was built. An empty callback makes the press do nothing.
        connect(_addPayment, &QAbstractButton::clicked, this,
                [onAddPayment = std::move(onAddPayment), amount = last.amount] {
                    if (onAddPayment)
                        onAddPayment(amount);
                });
        column->addWidget(_addPayment);
    }
}

void CustomerCard::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The main colour at 20 % over the page, as an opaque colour: a translucent
    // fill of a whole card costs more than everything else it draws.
    const QColor tint = tinted(ColorManager::mainColor, ColorManager::white, 0.2);
    // Half a pixel inwards, the one-pixel outline of odd cards covers whole pixels and stays
    // inside the widget: at width 200 it runs from 0.5 to 199.5.
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    if (_even) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(tint);
    } else {
        painter.setPen(QPen(tint, 1));
        painter.setBrush(QColor(0xFA, 0xFA, 0xFA));
    }
    painter.drawRoundedRect(box, radius, radius);
}

void CustomerCard::mousePressEvent(QMouseEvent *event)
{
    // Assigned rather than only set, so pressing another button while the left one is held cancels
    // the tap.
    _pressed = event->button() == Qt::LeftButton;
    // Accepting keeps the press from going on to the parent and brings the release back to this
    // card.
    event->accept();
}

void CustomerCard::mouseReleaseEvent(QMouseEvent *event)
{
    // A tap needs a left press that began on this card and a release still inside it; dragging off
    // the card before letting go cancels it.
    const bool tapped = _pressed && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint());
    _pressed = false;
    event->accept();
    // Called last, when the press state is already reset and the event accepted.
    if (tapped && _onTap)
        _onTap();
}

void CustomerCard::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // Each column at most 40 % of the window's width.
    const int most = int(window()->width() * 0.4);
    _left->setMaximumWidth(most);
    _right->setMaximumWidth(most);
}
