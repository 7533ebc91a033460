/*
 * Builds one catalogue tile from a JSON item and a style read from the configuration. The
 * constructor works out the sale amount, discount and final price first, because the discount
 * badge and the price block built afterwards read those fields. The builders then nest painted
 * boxes, labels and layouts under _box and keep pointers to them for the accessors. The tile
 * itself has no layout, so resizeEvent places _box by hand. A left press followed by a release
 * inside the tile runs the callback.
 */
#include "modules/marketplace/product_card.h"

#include "modules/marketplace/market_place_parts.h"
#include "modules/marketplace/market_place_picture.h"
#include "platform/painted_shadow.h"
#include "shared/local/cache_helper.h"
#include "widgets/formFields/text_custom_field.h"
#include "widgets/text/plain_label.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QVBoxLayout>

#include <cmath>

namespace {

using MarketPlaceParts::faded;
using MarketPlaceParts::px;

const QColor lightShadow(0, 0, 0, 26);

// Sets pixel size and weight only, so the family stays the application's default. The weight is a
// plain int so that numbers from the style can be passed as they are.
QFont sized(double size, int weight)
{
    QFont font;
    font.setPixelSize(px(size));
    font.setWeight(QFont::Weight(weight));
    return font;
}

// Label is a template parameter so that QLabel and ElidedLabel share this code; it must be
// constructible from a text and a parent. The colour goes through the palette's WindowText role,
// so no style sheet is needed.
template <typename Label>
Label *text(const QString &shown, double size, const QColor &color, int weight, QWidget *parent)
{
    auto *label = new Label(shown, parent);
    label->setFont(sized(size, weight));
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, color);
    label->setPalette(palette);
    return label;
}

// A black shadow under a box filled with that colour and corner radius.
void setShadow(QWidget *widget, const std::optional<BoxShadow> &shadow, const QColor &fill, double cornerRadius)
{
    // Nothing is attached when the style gives no shadow or when the box has no valid fill to cast
    // one.
    if (!shadow || !fill.isValid())
        return;
    // Opacity becomes an alpha from 0 to 255: 0.1 gives 25.5, rounded to 26. The fill's own alpha
    // is handed over too.
    PaintedShadow::attach(widget,
                          {shadow->offset, shadow->blurRadius, QColor(0, 0, 0, int(std::lround(255 * shadow->opacity))),
                           cornerRadius, fill.alphaF()});
}

// A small outlined tag: the text on a ground, a hairline in the colour.
QLabel *tag(const QString &shown, const QColor &line, const QColor &background, const QColor &textColor, int weight,
            QWidget *parent, QWidget **frame)
{
    // The label sits inside a painted box. The function returns the label and hands the box back
    // through frame, because the caller needs the label for its name and accessor but must put the
    // box into its layout.
    auto *box = new ProductCardBox({background, 3, 0.3, line, true}, parent);
    auto *row = new QHBoxLayout(box);
    row->setContentsMargins(4, 1, 4, 1);
    QLabel *label = text<QLabel>(shown, 8, textColor, weight, box);
    row->addWidget(label);
    // Keeps the tag at its size hint, so a wider row does not stretch it.
    box->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    *frame = box;
    return label;
}

// The title comes from booking_title, then from name. A missing or null value moves on to the next
// key, so a null booking_title with the name "Chair" gives "Chair".
QString productTitle(const Json::Object &item)
{
    for (const char *key : {"booking_title", "name"}) {
        const Json::Value *value = item.if_contains(key);
        // An empty string is not null, so it is returned as the title and name is not tried.
        // Values of other types are turned into text by mapText.
        if (value && !value->is_null())
            return value->is_string() ? Json::toQString(value->get_string())
                                      : QString::fromStdString(Json::mapText(*value));
    }
    return QStringLiteral("Unknown");
}

} // namespace

ProductCardBox::ProductCardBox(Look look, QWidget *parent) : QWidget(parent), _look(look) {}

void ProductCardBox::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const double inset = _look.borderWidth > 0 && _look.solid ? _look.borderWidth / 2 : 0;
    const QRectF box = QRectF(rect()).adjusted(inset, inset, -inset, -inset);
    if (inset > 0)
        painter.setPen(QPen(_look.borderColor, _look.borderWidth));
    else
        painter.setPen(Qt::NoPen);
    // An invalid background colour leaves the ground unpainted, which the image frame uses to show
    // only its outline.
    painter.setBrush(_look.background.isValid() ? QBrush(_look.background) : QBrush(Qt::NoBrush));
    painter.drawRoundedRect(box, _look.radius, _look.radius);
}

// Copies the item into _item, since the builders read it through the member. The configuration is
// needed only here, to pick the style source for this item. Order matters in the body: the amounts
// must be set before the image and details are built.
ProductCard::ProductCard(const Json::Object &item, const Json::Object &configuration, std::function<void()> onTap,
                         QWidget *parent)
    : QWidget(parent), _item(item),
      _style(ProductCardReaders::read(MarketPlaceConfig::styleSource(configuration, item))), _onTap(std::move(onTap))
{
    setObjectName(QStringLiteral("productCard"));
    setCursor(Qt::PointingHandCursor);
    _saleAmount = ProductCardReaders::_toDoubleValue(styleValue(item, "sale_amount"), 0);
    _discount = ProductCardReaders::_toDoubleValue(styleValue(item, "discount_amount"), 0);
    // A discount larger than the sale amount is held at 0: 100 less 130 gives 0, not -30.
    _finalPrice = std::max(0.0, _saleAmount - _discount);

    // The line needs both a positive width and an accepted border style. Otherwise a width of 0 is
    // passed on, and the box then paints without a pen. The image and price builders follow the
    // same rule.
    const bool outlined =
        _style.generalBorderWidth > 0 && MarketPlaceDetailsReaders::_getBorderStyle(_style.generalBorderStyle);
    _box = new ProductCardBox({_style.generalBackgroundColor, _style.generalBorderRadius,
                               outlined ? _style.generalBorderWidth : 0, _style.generalBorderColor, true},
                              this);
    _box->setObjectName(QStringLiteral("productCardBox"));
    // Takes the same fill and corner radius as the box, so that the shadow follows its shape.
    setShadow(_box, ProductCardReaders::_getBoxShadow(_style.generalBoxShadow), _style.generalBackgroundColor,
              _style.generalBorderRadius);
    auto *column = new QVBoxLayout(_box);
    const int padding = px(_style.generalPadding);
    column->setContentsMargins(padding, padding, padding, padding);
    column->setSpacing(0);
    // With the image switched off, _picture and _discountBadge both stay null, and so do the
    // results of their accessors.
    if (_style.showImage)
        column->addWidget(_buildImage());
    column->addWidget(_buildDetails());
    // Takes up the spare height, so the content stays at the top of a tall tile.
    column->addStretch(1);
}

// Halves round away from zero, so 19.5 is shown as "$20".
QString ProductCard::money(double amount)
{
    return QLatin1Char('$') + QString::number(std::round(amount), 'f', 0);
}

// The share of the sale amount is rounded to a whole percentage: 5 off 15 is 33.33 and gives "33%
// OFF".
std::optional<QString> ProductCard::discountText(double saleAmount, double discount)
{
    // The test for 0 also keeps the division below from dividing by zero.
    if (discount <= 0 || saleAmount == 0)
        return std::nullopt;
    return QString::number(std::round(discount / saleAmount * 100), 'f', 0) + QStringLiteral("% OFF");
}

// resizeEvent adds this offset whenever it places the box, so it is part of the layout and does
// not wait for the pointer. A negative value moves the box up.
double ProductCard::shift() const
{
    return _style.enableHoverEffects ? _style.hoverTransformY : 0;
}

// The only place where _box gets its geometry. The margin shrinks it on all four sides, then the
// shift moves it without changing its size: a tile of 200 by 300 with margin 8 and shift -2 puts a
// box of 184 by 284 at (8, 6).
void ProductCard::resizeEvent(QResizeEvent *)
{
    const int margin = int(std::lround(_style.generalMargin));
    _box->setGeometry(rect().adjusted(margin, margin, -margin, -margin).translated(0, int(std::lround(shift()))));
}

void ProductCard::mousePressEvent(QMouseEvent *event)
{
    // Another button clears the flag, so a tap has to start with the left button.
    _pressed = event->button() == Qt::LeftButton;
    // An ignored press would go on to the parent widget; accepting it keeps the press here, and
    // the matching release comes here as well.
    event->accept();
}

void ProductCard::mouseReleaseEvent(QMouseEvent *event)
{
    // Letting go outside the tile cancels the tap, as with an ordinary button.
    const bool tapped = _pressed && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint());
    _pressed = false;
    event->accept();
    // Runs after _pressed is reset, so a callback that starts its own event loop leaves the tile
    // ready for the next press. Calling an empty std::function would throw, hence the test.
    if (tapped && _onTap)
        _onTap();
}

// The frame is created without a parent; adding it to the constructor's column gives it one. The
// picture fills the frame through a layout, while the discount badge floats above it outside that
// layout.
QWidget *ProductCard::_buildImage()
{
    const bool outlined =
        _style.imageBorderWidth > 0 && MarketPlaceDetailsReaders::_getBorderStyle(_style.imageBorderStyle);
    const double line = outlined ? _style.imageBorderWidth : 0;
    auto *frame = new ProductCardBox({QColor(), _style.imageBorderRadius, line, _style.imageBorderColor, true});
    frame->setObjectName(QStringLiteral("productCardImage"));
    frame->setFixedHeight(120);
    auto *fill = new QVBoxLayout(frame);
    // Layout margins are whole pixels, so the line width is rounded up: a line of 1.5 gives a
    // margin of 2, and the picture does not cover the line.
    const int inset = int(std::ceil(line));
    fill->setContentsMargins(inset, inset, inset, inset);

    const Json::Value *path = styleValue(_item, "main_image");
    // The address is the cached link, then "storage/", then the item's path, with no separator
    // added between the first two. A link that is not a string counts as empty, so "a.png" becomes
    // "storage/a.png". Without a non-empty string in main_image the address stays empty, and the
    // picture widget is still created.
    QString address;
    if (path && path->is_string() && !path->get_string().empty()) {
        const Json::Value link = CacheHelper::getData(QStringLiteral("link"));
        address = (link.is_string() ? Json::toQString(link.get_string()) : QString()) + QStringLiteral("storage/") +
                  Json::toQString(path->get_string());
    }
    // The inner corner is the outer radius less the line, so both curves run parallel: 12 with a
    // line of 2 gives 10. It is held at 0 when the line is thicker than the radius.
    _picture = new MarketPlacePicture(address, _style.imageFit, std::max(0.0, _style.imageBorderRadius - line),
                                      {std::nullopt, {}, true}, {MaterialIcon::imageNotSupported, {}}, frame);
    fill->addWidget(_picture);

    if (const std::optional<QString> badge = discountText(_saleAmount, _discount)) {
        _discountBadge = new PlainLabel(*badge, frame);
        _discountBadge->setObjectName(QStringLiteral("discountBadge"));
        QFont font = sized(_style.discountBadgeFontSize, QFont::Bold);
        _discountBadge->setFont(font);
        _discountBadge->setStyleSheet(
            QStringLiteral("color: white; background: %1; border-radius: 4px; padding: 2px 6px;")
                .arg(MarketPlaceParts::css(_style.discountBadgeColor)));
        setShadow(_discountBadge, BoxShadow{QPointF(0, 1), 0.1, 2}, _style.discountBadgeColor, 4);
        // No layout sizes the badge, so it has to take its own size here, after the font and
        // padding are set. Corner relies on that width to place it.
        _discountBadge->adjustSize();
        // Kept 8 from the top and right edges as the frame's width changes.
        auto *badgeLabel = _discountBadge;
        // Watches the frame from outside, which saves a frame subclass. It only overrides a
        // virtual function, so it needs no Q_OBJECT, which a local class could not have.
        class Corner : public QObject {
        public:
            Corner(QLabel *badge, QObject *parent) : QObject(parent), _badge(badge) {}
            bool eventFilter(QObject *watched, QEvent *event) override
            {
                if (event->type() == QEvent::Resize) {
                    const auto *frame = static_cast<QWidget *>(watched);
                    // A frame 200 wide and a badge 50 wide put the badge at x 142. Raising it
                    // keeps it above the picture, its sibling in the frame.
                    _badge->move(frame->width() - _badge->width() - 8, 8);
                    _badge->raise();
                }
                // The filter only observes; false lets the frame receive the event as usual.
                return false;
            }

        private:
            QLabel *_badge;
        };
        // Parented to the frame, so the filter is deleted together with the widget it watches.
        frame->installEventFilter(new Corner(badgeLabel, frame));
    }
    return frame;
}

// Stacks the title row, the category and price row, the stock badge and the action button. The
// widget has no parent until the caller adds it to the column.
QWidget *ProductCard::_buildDetails()
{
    auto *details = new QWidget;
    details->setObjectName(QStringLiteral("productCardDetails"));
    auto *column = new QVBoxLayout(details);
    const int padding = px(_style.generalPadding);
    column->setContentsMargins(padding, padding, padding, padding);
    column->setSpacing(0);

    auto *titleRow = new QHBoxLayout;
    titleRow->setSpacing(4);
    // With stretch 1 the title takes the row's spare width, while the type mark beside it keeps
    // its fixed size.
    _title = text<ElidedLabel>(productTitle(_item), 14, _style.generalTitleFontColor, _style.generalTitleFontWeight,
                               details);
    _title->setObjectName(QStringLiteral("productTitle"));
    _title->setAlignment(Qt::AlignLeading | Qt::AlignVCenter);
    titleRow->addWidget(_title, 1);
    const Json::Value *mark = _item.if_contains("is_product");
    // Only a JSON number equal to 1 marks a product. A missing value, true or the string "1" gives
    // the "S" mark and the service colour.
    const bool product = mark && mark->is_number() && mark->to_number<double>() == 1;
    const QColor markColor = product ? _style.productBadgeColor : _style.serviceBadgeColor;
    QWidget *markFrame = nullptr;
    _typeMark = tag(product ? QStringLiteral("P") : QStringLiteral("S"), markColor, faded(markColor, 0.1), markColor,
                    QFont::Bold, details, &markFrame);
    _typeMark->setObjectName(QStringLiteral("productTypeMark"));
    titleRow->addWidget(markFrame);
    column->addLayout(titleRow);
    column->addSpacing(4);

    auto *infoRow = new QHBoxLayout;
    infoRow->setSpacing(4);
    const QString category = Json::text(_item, "category");
    const Json::Value *categoryValue = _item.if_contains("category");
    // "Uncategorized" stands for a missing or null category only; an empty string is shown as it
    // is.
    _category = text<ElidedLabel>(
        categoryValue && !categoryValue->is_null()
            ? (categoryValue->is_string() ? category : QString::fromStdString(Json::mapText(*categoryValue)))
            : QStringLiteral("Uncategorized"),
        10, faded(_style.infoBadgeTextColor, 0.7), QFont::Normal, details);
    _category->setObjectName(QStringLiteral("productCategory"));
    _category->setAlignment(Qt::AlignLeading | Qt::AlignTop);
    infoRow->addWidget(_category, 1, Qt::AlignTop);
    if (_style.showPrice)
        infoRow->addWidget(_buildPrice(), 0, Qt::AlignTop);
    column->addLayout(infoRow);
    column->addSpacing(8);

    const QString status = Json::text(_item, "stock_status");
    QLabel *stock = _buildStockStatusBadge(status, _style.infoBadgeBackground, _style.infoBadgeTextColor);
    // The returned label lives inside its tag box, so the box, its parent, is what goes into the
    // layout.
    column->addWidget(stock->parentWidget(), 0, Qt::AlignLeading);
    column->addSpacing(8);
    column->addWidget(_buildAction());
    return details;
}

// A ProductCardBox paints its whole rectangle, so the margin has to come from an outer widget
// around it. The padding is set on the layout inside the box. Without showPrice this is not
// called, and the price pointers stay null.
QWidget *ProductCard::_buildPrice()
{
    const bool outlined =
        _style.priceBorderWidth > 0 && MarketPlaceDetailsReaders::_getBorderStyle(_style.priceBorderStyle);
    auto *outer = new QWidget;
    auto *margins = new QVBoxLayout(outer);
    // The factor makes the margin 0 for a zero or negative style value, whatever px returns for
    // it.
    const int margin = px(_style.priceMargin) * (_style.priceMargin > 0 ? 1 : 0);
    margins->setContentsMargins(margin, margin, margin, margin);
    _priceBlock = new ProductCardBox({_style.priceBackgroundColor, _style.priceBorderRadius,
                                      outlined ? _style.priceBorderWidth : 0, _style.priceBorderColor, true},
                                     outer);
    _priceBlock->setObjectName(QStringLiteral("priceBlock"));
    margins->addWidget(_priceBlock);
    auto *column = new QVBoxLayout(_priceBlock);
    const int padding = _style.pricePadding > 0 ? px(_style.pricePadding) : 0;
    column->setContentsMargins(padding, padding, padding, padding);
    column->setSpacing(0);
    // The old price exists only with a discount, so _oldPrice is null otherwise. At a price font
    // size of 20 it is drawn at 16.
    if (_discount > 0) {
        _oldPrice = text<QLabel>(money(_saleAmount), 0.8 * _style.priceFontSize, faded(_style.priceColor, 0.6),
                                 QFont::Normal, _priceBlock);
        _oldPrice->setObjectName(QStringLiteral("oldPrice"));
        // The font is changed on a copy and set again, which adds the strike to the size and
        // weight already chosen.
        QFont struck = _oldPrice->font();
        struck.setStrikeOut(true);
        _oldPrice->setFont(struck);
        _oldPrice->setAlignment(_style.priceTextAlign | Qt::AlignVCenter);
        column->addWidget(_oldPrice);
    }
    _price =
        text<QLabel>(money(_finalPrice), _style.priceFontSize, _style.priceColor, _style.priceFontWeight, _priceBlock);
    _price->setObjectName(QStringLiteral("price"));
    _price->setAlignment(_style.priceTextAlign | Qt::AlignVCenter);
    column->addWidget(_price);
    return outer;
}

// The status picks the text and the line colour, while the ground and text colours come from the
// caller. The match is exact and case-sensitive; anything else keeps "Unknown" and grey.
QLabel *ProductCard::_buildStockStatusBadge(const QString &status, const QColor &background, const QColor &textColor)
{
    QString shown = QStringLiteral("Unknown");
    QColor line = Qt::gray;
    if (status == QLatin1String("in_stock")) {
        shown = QStringLiteral("In Stock");
        line = Qt::green;
    } else if (status == QLatin1String("out_of_stock")) {
        shown = QStringLiteral("Out");
        line = Qt::red;
    } else if (status == QLatin1String("on_backorder")) {
        shown = QStringLiteral("Backorder");
        line = QColor(0xFF, 0x98, 0x00);
    }
    QWidget *frame = nullptr;
    // Built without a parent; the box gets one when _buildDetails adds it to its column.
    _stockBadge = tag(shown, line, background, textColor, QFont::DemiBold, nullptr, &frame);
    _stockBadge->setObjectName(QStringLiteral("stockBadge"));
    frame->setObjectName(QStringLiteral("stockBadgeFrame"));
    return _stockBadge;
}

// The values 100 for height and width are special cases here, not pixel counts; other values are
// taken as pixels.
QWidget *ProductCard::_buildAction()
{
    const bool outlined = _style.clickThroughActionBorderWidth > 0;
    _action = new ProductCardBox({_style.clickThroughActionBackgroundColor, _style.clickThroughActionBorderRadius,
                                  outlined ? _style.clickThroughActionBorderWidth : 0,
                                  _style.clickThroughActionBorderColor, true});
    _action->setObjectName(QStringLiteral("actionButton"));
    auto *row = new QHBoxLayout(_action);
    // At 100 the button is as high as its label plus 6 above and below. Any other height is fixed,
    // so the padding moves to the sides, 8 each: 40 gives a button 40 high.
    const bool naturalHeight = _style.clickThroughActionHeight == 100;
    row->setContentsMargins(naturalHeight ? 0 : 8, naturalHeight ? 6 : 0, naturalHeight ? 0 : 8, naturalHeight ? 6 : 0);
    auto *label = text<ElidedLabel>(_style.clickThroughActionLabel, _style.clickThroughActionFontSize,
                                    _style.clickThroughActionColor, _style.clickThroughActionFontWeight, _action);
    label->setObjectName(QStringLiteral("actionLabel"));
    label->setAlignment(_style.clickThroughActionTextAlign | Qt::AlignVCenter);
    row->addWidget(label, 0, Qt::AlignCenter);
    if (!naturalHeight)
        _action->setFixedHeight(std::max(0, int(std::lround(_style.clickThroughActionHeight))));
    // 100 lets the button fill the column's width, while 150 fixes it at 150 pixels. Negative
    // sizes are held at 0.
    if (_style.clickThroughActionWidth == 100)
        _action->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    else
        _action->setFixedWidth(std::max(0, int(std::lround(_style.clickThroughActionWidth))));
    // Has to follow the width step, because it reads back the horizontal policy chosen there and
    // changes only the vertical one.
    if (naturalHeight)
        _action->setSizePolicy(_action->sizePolicy().horizontalPolicy(), QSizePolicy::Fixed);
    return _action;
}
