/*
 * Shows one marketplace item as a page and opens the booking form over it. The page builds its
 * widgets once, from the view model's style and item, and afterwards changes them only in
 * _refresh, which runs on the model's changed signal. Presses on a thumbnail, the booking button
 * or the dimmed area don't touch the widgets themselves; they set state on the model, and _refresh
 * compares that state with what is on screen. ModalOverlay centres the form, dims what lies behind
 * it and reports a click outside it through a callback. The model must be initialized before any
 * builder runs.
 */
#include "modules/marketplace/market_place_details.h"

#include "modules/marketplace/booking_form.h"
#include "modules/marketplace/market_place_parts.h"
#include "modules/marketplace/market_place_picture.h"
#include "platform/material_icon.h"
#include "platform/start_edge.h"
#include "shared/components/app_bars/app_bar_parts.h"
#include "shared/components/form_page.h"
#include "shared/components/html_view.h"
#include "shared/network/color_manager.h"

#include <QEvent>
#include <QGraphicsDropShadowEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

#include <cmath>

using namespace MarketPlaceParts;

namespace {

// Gives the widget a drop shadow. A widget holds one graphics effect at a time and Qt deletes the
// old one when another is set, so calling this again replaces the shadow rather than stacking it.
// An empty shadow returns early and leaves an effect set before in place.
void addShadow(QWidget *widget, const std::optional<BoxShadow> &shadow)
{
    if (!shadow)
        return;
    auto *effect = new QGraphicsDropShadowEffect(widget);
    effect->setOffset(shadow->offset);
    effect->setBlurRadius(shadow->blurRadius);
    // Opacity runs from 0 to 1 and is scaled to an alpha of 0 to 255: 0.05 gives 12.75, rounded to
    // 13.
    effect->setColor(QColor(0, 0, 0, int(std::lround(shadow->opacity * 255))));
    widget->setGraphicsEffect(effect);
}

// "border: ..." for a line of that width, colour and style; none when it draws no line.
QString border(double width, const QColor &color, const QString &style)
{
    // The style only decides whether there is a line at all; any line that is drawn comes out
    // solid. A width of 1.5 gives "border: 1.5px solid" and the colour, while 0 or less gives
    // none.
    if (width <= 0 || !MarketPlaceDetailsReaders::_getBorderStyle(style))
        return QStringLiteral("border: none;");
    return QStringLiteral("border: %1px solid %2;").arg(width).arg(css(color));
}

// A time of the slot as received.
QString shown(const Json::Object &slot, std::string_view key)
{
    // A value that isn't found gives an empty string, so callers can join the result without a
    // check. Strings pass through unchanged and other kinds, such as a numeric capacity, are
    // turned into text by mapText.
    const Json::Value *value = styleValue(slot, key);
    if (!value)
        return {};
    return value->is_string() ? Json::toQString(value->get_string()) : QString::fromStdString(Json::mapText(*value));
}

} // namespace

// ---- the dimmed layer ----

ModalOverlay::ModalOverlay(QWidget *child, std::function<void()> onDismiss, double padding, QWidget *parent)
    : QWidget(parent), _child(child), _onDismiss(std::move(onDismiss))
{
    // The child may arrive without a parent: adding its row to the column below makes _centre its
    // parent, so it is destroyed together with the overlay.
    setObjectName(QStringLiteral("modalOverlay"));
    // Presses on the child never reach the dimmed area.
    child->setAttribute(Qt::WA_NoMousePropagation);
    auto *scroll = new QScrollArea(this);
    scroll->setObjectName(QStringLiteral("overlayScroll"));
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    // Leaves the viewport and _centre see-through, so the dimming drawn in paintEvent shows behind
    // the child.
    scroll->setStyleSheet(QStringLiteral("QScrollArea, QScrollArea > QWidget > QWidget { background: transparent; }"));
    _centre = new QWidget;
    _centre->setObjectName(QStringLiteral("overlayArea"));
    // The resizable scroll area stretches _centre over the whole viewport, and the stretches
    // around the child keep it in the middle. Watching _centre therefore catches clicks anywhere
    // beside the child, and when the child is taller than the window the area scrolls instead of
    // cutting it off.
    _centre->installEventFilter(this);
    auto *column = new QVBoxLayout(_centre);
    const int space = px(padding);
    column->setContentsMargins(space, space, space, space);
    column->addStretch();
    auto *row = new QHBoxLayout;
    row->addStretch();
    row->addWidget(child);
    row->addStretch();
    column->addLayout(row);
    column->addStretch();
    scroll->setWidget(_centre);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(scroll);
}

// Only passes the wish to close on to the owner; the overlay neither hides nor deletes itself.
// Without a callback nothing happens.
void ModalOverlay::dismiss()
{
    if (_onDismiss)
        _onDismiss();
}

void ModalOverlay::paintEvent(QPaintEvent *)
{
    // An alpha of 128 out of 255 is about half black, so the page stays visible underneath.
    QPainter(this).fillRect(rect(), QColor(0, 0, 0, 128));
}

// Closes on release, not on press. The event position and the child's geometry are both in
// _centre's coordinates, so they compare directly. The check also covers a press that starts on
// the dimmed area and is released over the child: Qt sends that release to _centre, and it must
// not close the form.
bool ModalOverlay::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == _centre && event->type() == QEvent::MouseButtonRelease &&
        !_child->geometry().contains(static_cast<QMouseEvent *>(event)->position().toPoint())) {
        // Queued so that the handling of this mouse event ends before the callback starts taking
        // the overlay down. Qt drops the queued call if the overlay is destroyed first.
        QMetaObject::invokeMethod(this, &ModalOverlay::dismiss, Qt::QueuedConnection);
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

// Sets the child's width by hand on each resize. All four margins are equal, so twice the left one
// is the space lost across. With margins of 16, a width of 400 gives a child of 368 and a width of
// 700 gives 500. The lower bound of 0 keeps a window narrower than its margins from asking for a
// negative width.
void ModalOverlay::resizeEvent(QResizeEvent *event)
{
    // 500 wide on a wide window, else as wide as the space allows.
    const int margins = _centre->layout()->contentsMargins().left() * 2;
    if (width() > 600)
        _child->setFixedWidth(500);
    else
        _child->setFixedWidth(std::max(0, width() - margins));
    QWidget::resizeEvent(event);
}

// ---- the page ----

MarketPlaceDetails::MarketPlaceDetails(Json::Object item, Json::Object configuration,
                                       MarketPlaceDetailsViewModel::Clock clock, QWidget *parent)
    : QWidget(parent),
      _viewModel(new MarketPlaceDetailsViewModel(std::move(configuration), std::move(item), std::move(clock), this))
{
    setObjectName(QStringLiteral("MarketPlaceDetails"));
    // Has to come before the builders, which read the style, the images, the prices and the time
    // slots straight from the model.
    _viewModel->initialize();
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(_buildAppBar());
    layout->addWidget(_buildContent(), 1);
    // Connected last, so a change signalled during initialize can't reach _refresh before the
    // widgets exist.
    connect(_viewModel, &MarketPlaceDetailsViewModel::changed, this, &MarketPlaceDetails::_refresh);
}

// The model is a child of the page and is deleted later by QObject; dispose is called here, while
// the page's own members still exist.
MarketPlaceDetails::~MarketPlaceDetails()
{
    _viewModel->dispose();
}

// Null while no form is open, because _refresh clears _overlay as it closes the form.
BookingForm *MarketPlaceDetails::bookingForm() const
{
    return _overlay ? qobject_cast<BookingForm *>(_overlay->child()) : nullptr;
}

QWidget *MarketPlaceDetails::_buildAppBar()
{
    const MarketPlaceStyle &style = _viewModel->style();
    auto *bar = new QWidget;
    bar->setObjectName(QStringLiteral("appBar"));
    bar->setAttribute(Qt::WA_StyledBackground);
    bar->setStyleSheet(QStringLiteral("#appBar { background: %1; }").arg(css(ColorManager::mainColorDark)));
    bar->setFixedHeight(56);
    auto *row = new QHBoxLayout(bar);
    row->setContentsMargins(8, 0, 16, 0);
    auto *back = new QToolButton;
    back->setObjectName(QStringLiteral("back"));
    keepBackArrow(back, MaterialIcon::pixmap(MaterialIcon::arrowBack, 24, ColorManager::white));
    back->setIconSize(QSize(24, 24));
    back->setAutoRaise(true);
    connect(back, &QToolButton::clicked, this, [this] { AppBarParts::closeRouteOf(this); });
    row->addWidget(back);
    QLabel *title = text(_viewModel->title(QStringLiteral("Product Details")), QStringLiteral("appBarTitle"),
                         style.generalTitleFontSize * 0.9, ColorManager::white, style.generalTitleFontWeight);
    // An ignored size hint and a minimum of 0 let a long title be cut at the space left beside the
    // arrow, instead of forcing the whole page wider.
    title->setMinimumWidth(0);
    title->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    row->addWidget(title, 1);
    return bar;
}

// Makes _body, which holds both the scrolling content and, later, the overlay. Because the app bar
// lies outside _body, the form covers the content only and the back arrow stays within reach.
QWidget *MarketPlaceDetails::_buildContent()
{
    const MarketPlaceStyle &style = _viewModel->style();
    _body = new QWidget;
    _body->setObjectName(QStringLiteral("body"));
    // The overlay isn't part of _body's layout, so its size has to be carried over by hand; this
    // filter lets the page see when _body resizes.
    _body->installEventFilter(this);
    auto *scroll = new QScrollArea(_body);
    scroll->setObjectName(QStringLiteral("content"));
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    auto *content = new QWidget;
    content->setObjectName(QStringLiteral("contentColumn"));
    content->setAttribute(Qt::WA_StyledBackground);
    content->setStyleSheet(QStringLiteral("#contentColumn { background: %1; }").arg(css(style.generalBackgroundColor)));
    scroll->setStyleSheet(QStringLiteral("QScrollArea { background: %1; }").arg(css(style.generalBackgroundColor)));
    auto *column = new QVBoxLayout(content);
    const int padding = px(style.generalPadding);
    column->setContentsMargins(padding, padding, padding, padding);
    column->setSpacing(16);
    // With images switched off _mainFrame stays null, and _refresh relies on that to skip the
    // picture work.
    if (style.showImage)
        column->addWidget(_buildImageGallery());
    column->addWidget(_buildProductInfo());
    // Only a product can lose its booking button this way; a service keeps it whatever its stock
    // status says.
    const bool outOfStockProduct = _viewModel->isProduct() && _viewModel->stockStatus() == u"out_of_stock";
    if (!outOfStockProduct)
        column->addWidget(_buildBookingButton());
    column->addStretch();
    scroll->setWidget(content);
    auto *layout = new QVBoxLayout(_body);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(scroll);
    return _body;
}

// By the time the resize event arrives, rect() already holds the new size, so the overlay can take
// it at once. The event isn't consumed and goes on to _body and its layout.
bool MarketPlaceDetails::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == _body && event->type() == QEvent::Resize && _overlay)
        _overlay->setGeometry(_body->rect());
    return QWidget::eventFilter(watched, event);
}

// ---- gallery ----

QWidget *MarketPlaceDetails::_buildImageGallery()
{
    auto *gallery = new QWidget;
    gallery->setObjectName(QStringLiteral("gallery"));
    auto *column = new QVBoxLayout(gallery);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    column->addWidget(_buildMainImage());
    // With one image there is nothing to choose between, so the strip appears from two images on.
    if (_viewModel->galleryImages.size() > 1)
        column->addWidget(_buildImageThumbnails());
    return gallery;
}

// Serves both the first build and later changes of picture. The frame is made once and kept, with
// its place in the gallery; the picture inside is replaced on each call. _refresh calls this for
// that effect and ignores the returned frame, which is already laid out.
QWidget *MarketPlaceDetails::_buildMainImage()
{
    const MarketPlaceStyle &style = _viewModel->style();
    if (!_mainFrame) {
        _mainFrame = new QFrame;
        _mainFrame->setObjectName(QStringLiteral("mainImage"));
        _mainFrame->setStyleSheet(
            QStringLiteral("#mainImage { %1 border-radius: %2px; background: transparent; }")
                .arg(border(style.imageBorderWidth, style.imageBorderColor, style.imageBorderStyle))
                .arg(style.imageBorderRadius));
        // The main image always carries the "xl" shadow.
        addShadow(_mainFrame, MarketPlaceDetailsReaders::_getBoxShadow(QStringLiteral("xl")));
        // A width of exactly 100 sets no fixed width and leaves it to the layout; other values
        // become a fixed width. The height is fixed in either case.
        if (style.imageWidth != 100)
            _mainFrame->setFixedWidth(px(style.imageWidth));
        _mainFrame->setFixedHeight(px(style.imageHeight));
        auto *layout = new QVBoxLayout(_mainFrame);
        // Keeps the picture off the border, under the same condition that border() uses to draw
        // one. Rounding up means a border of 1.5 gets an inset of 2, so no part of it is covered.
        const int inset =
            style.imageBorderWidth > 0 && MarketPlaceDetailsReaders::_getBorderStyle(style.imageBorderStyle)
                ? int(std::ceil(style.imageBorderWidth))
                : 0;
        layout->setContentsMargins(inset, inset, inset, inset);
    }
    // Null on the first call, which delete accepts. Deleting a widget also takes it out of its
    // layout, so the new picture doesn't end up below the old one.
    delete _mainPicture;
    // Remembers what is on display so that _refresh can tell whether the main image changed. A
    // missing image is stored as an empty string, the same form _refresh compares with.
    _shownImage = _viewModel->mainImage.value_or(QString());
    const QString address = _viewModel->mainImage ? _viewModel->imageAddress(*_viewModel->mainImage) : QString();
    _mainPicture = new MarketPlacePicture(address, style.imageFit, style.imageBorderRadius,
                                          {MaterialIcon::image, QStringLiteral("Loading image...")},
                                          {MaterialIcon::brokenImage, QStringLiteral("Failed to load image")});
    _mainFrame->layout()->addWidget(_mainPicture);
    return _mainFrame;
}

namespace {

// A thumbnail that reports its press.
class Thumbnail : public QFrame {
public:
    // The callback must not be empty, since a press calls it without a check.
    Thumbnail(QString path, std::function<void(const QString &)> pressed)
        : _path(std::move(path)), _pressed(std::move(pressed))
    {
        setCursor(Qt::PointingHandCursor);
    }
    const QString &path() const { return _path; }

protected:
    void mouseReleaseEvent(QMouseEvent *event) override
    {
        // A release outside the thumbnail doesn't count, so a press can be called off by dragging
        // away.
        if (rect().contains(event->position().toPoint()))
            _pressed(_path);
    }

private:
    QString _path;
    std::function<void(const QString &)> _pressed;
};

// Called when the strip is built and again whenever the main image changes. The unselected border
// is transparent but equally wide, so moving the selection doesn't shift the picture. The shadow
// is replaced too: opacity 0.10 when selected, 0.05 otherwise.
void markThumbnail(QFrame *thumbnail, bool selected, const QColor &accent)
{
    thumbnail->setProperty("selected", selected);
    thumbnail->setStyleSheet(QStringLiteral("QFrame#thumbnail { border: 2px solid %1; border-radius: 8px; }")
                                 .arg(selected ? css(accent) : QStringLiteral("transparent")));
    addShadow(thumbnail, BoxShadow{QPointF(0, 2), selected ? 0.10 : 0.05, 4});
}

} // namespace

QWidget *MarketPlaceDetails::_buildImageThumbnails()
{
    auto *strip = new QScrollArea;
    strip->setObjectName(QStringLiteral("thumbnails"));
    // Thumbnails are 60 high, so 80 leaves room for a horizontal scroll bar beneath them; vertical
    // scrolling is switched off.
    strip->setFixedHeight(80);
    strip->setFrameShape(QFrame::NoFrame);
    strip->setWidgetResizable(true);
    strip->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    strip->setStyleSheet(QStringLiteral("QScrollArea, QScrollArea > QWidget > QWidget { background: transparent; }"));
    auto *row = new QWidget;
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    // The model and the thumbnails are both destroyed with the page, and the model may go first.
    // The guarded pointer turns a late press into no action.
    QPointer<MarketPlaceDetailsViewModel> model(_viewModel);
    for (const QString &path : _viewModel->galleryImages) {
        auto *thumbnail = new Thumbnail(path, [model](const QString &chosen) {
            if (model)
                model->selectImage(chosen);
        });
        thumbnail->setObjectName(QStringLiteral("thumbnail"));
        thumbnail->setFixedSize(60, 60);
        auto *inner = new QVBoxLayout(thumbnail);
        inner->setContentsMargins(2, 2, 2, 2);
        // The corner radius of 6 is the frame's 8 less its 2 of border, so the picture's corners
        // follow the inside of the border.
        inner->addWidget(new MarketPlacePicture(_viewModel->imageAddress(path), BoxFit::cover, 6, {},
                                                {MaterialIcon::imageNotSupported, QString()}));
        // The path is compared with an optional, so without a main image no thumbnail is marked,
        // and a path listed twice is marked in both places.
        markThumbnail(thumbnail, path == _viewModel->mainImage, _viewModel->style().productBadgeColor);
        layout->addWidget(thumbnail);
        _thumbnails.append(thumbnail);
    }
    layout->addStretch();
    strip->setWidget(row);
    return strip;
}

// Brings the page in line with the model after any change. Each part first compares the model with
// what is shown, so a signal about something else doesn't reload the picture or rebuild an open
// form.
void MarketPlaceDetails::_refresh()
{
    if (_mainFrame && _viewModel->mainImage.value_or(QString()) != _shownImage) {
        _buildMainImage();
        // The cast holds because _thumbnails is filled in _buildImageThumbnails with Thumbnail
        // objects only. The list is empty when there is no strip.
        for (QFrame *thumbnail : _thumbnails)
            markThumbnail(thumbnail, static_cast<Thumbnail *>(thumbnail)->path() == _viewModel->mainImage,
                          _viewModel->style().productBadgeColor);
    }
    // If the form should be open and already is, neither branch runs, and whatever has been
    // entered in it is kept.
    if (_viewModel->showBookingModal && !_overlay)
        _buildBookingModal();
    else if (!_viewModel->showBookingModal && _overlay) {
        // Closing may be asked for from inside the form, so it disappears at once but is deleted
        // only when control is back in the event loop. Clearing _overlay lets the next opening
        // build a new form.
        _overlay->hide();
        _overlay->deleteLater();
        _overlay = nullptr;
    }
}

// ---- item information ----

QLabel *MarketPlaceDetails::_heading(const QString &shownText) const
{
    // Section headings take the title's colour and weight at 80 percent of its size: a title of 20
    // gives a heading of 16.
    const MarketPlaceStyle &style = _viewModel->style();
    return text(shownText, QStringLiteral("heading"), style.generalTitleFontSize * 0.8, style.generalTitleFontColor,
                style.generalTitleFontWeight);
}

QWidget *MarketPlaceDetails::_buildProductInfo()
{
    auto *info = new QWidget;
    info->setObjectName(QStringLiteral("productInfo"));
    auto *column = new QVBoxLayout(info);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(16);
    column->addWidget(_buildTitleSection());
    if (_viewModel->style().showPrice)
        column->addWidget(_buildPriceSection());
    // A description that isn't a string is left out along with its heading, rather than shown as
    // converted text.
    const Json::Value *description = styleValue(_viewModel->item(), "booking_description");
    if (description && description->is_string())
        column->addWidget(_buildDescriptionSection(Json::toQString(description->get_string())));
    // Time slots belong to services; a product that carries some doesn't show them.
    if (!_viewModel->isProduct() && !_viewModel->timeSlots.empty())
        column->addWidget(_buildTimeSlotsSection());
    return info;
}

QWidget *MarketPlaceDetails::_buildTitleSection()
{
    const MarketPlaceStyle &style = _viewModel->style();
    auto *section = new QWidget;
    auto *column = new QVBoxLayout(section);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    QLabel *title = text(_viewModel->title(QStringLiteral("Unknown")), QStringLiteral("title"),
                         style.generalTitleFontSize, style.generalTitleFontColor, style.generalTitleFontWeight);
    title->setWordWrap(true);
    // setAlignment replaces both directions at once, so the vertical centring has to be given
    // again with the horizontal choice.
    title->setAlignment(style.generalTitleTextAlign | Qt::AlignVCenter);
    column->addWidget(title);
    auto *badges = new QHBoxLayout;
    badges->setSpacing(8);
    badges->addWidget(_buildProductTypeBadge());
    badges->addWidget(_buildCategoryChip());
    if (const std::optional<QString> discount = _viewModel->discountBadgeText())
        badges->addWidget(_buildDiscountBadge(*discount));
    badges->addStretch();
    column->addLayout(badges);
    return section;
}

QWidget *MarketPlaceDetails::_buildProductTypeBadge()
{
    const MarketPlaceStyle &style = _viewModel->style();
    const bool product = _viewModel->isProduct();
    const QColor colour = product ? style.productBadgeColor : style.serviceBadgeColor;
    QLabel *badge = text(product ? QStringLiteral("PRODUCT") : QStringLiteral("SERVICE"), QStringLiteral("typeBadge"),
                         12, colour, 700);
    QFont font = badge->font();
    font.setLetterSpacing(QFont::AbsoluteSpacing, 0.5);
    badge->setFont(font);
    // The first marker stands twice, for text and border; one arg call fills both, and the
    // background is the same colour at a tenth of its strength.
    badge->setStyleSheet(QStringLiteral("color: %1; background: %2; border: 1px solid %1; border-radius: 8px;"
                                        " padding: 4px 10px;")
                             .arg(css(colour), css(faded(colour, 0.1))));
    return badge;
}

QWidget *MarketPlaceDetails::_buildCategoryChip()
{
    const MarketPlaceStyle &style = _viewModel->style();
    const Json::Value *category = styleValue(_viewModel->item(), "category");
    // Follows the rule of shown() for text and other kinds, but with a visible fallback when there
    // is no category.
    const QString shownCategory = category ? (category->is_string() ? Json::toQString(category->get_string())
                                                                    : QString::fromStdString(Json::mapText(*category)))
                                           : QStringLiteral("Uncategorized");
    QLabel *chip = text(shownCategory, QStringLiteral("categoryChip"), 13, style.infoBadgeTextColor, 500);
    chip->setStyleSheet(QStringLiteral("color: %1; background: %2; border-radius: 12px; padding: 4px 12px;")
                            .arg(css(style.infoBadgeTextColor), css(style.infoBadgeBackground)));
    return chip;
}

QWidget *MarketPlaceDetails::_buildDiscountBadge(const QString &shownText)
{
    const MarketPlaceStyle &style = _viewModel->style();
    QLabel *badge = text(shownText, QStringLiteral("discountBadge"), style.discountBadgeFontSize, Qt::white, 700);
    badge->setStyleSheet(QStringLiteral("color: white; background: %1; border-radius: 6px; padding: 4px 8px;")
                             .arg(css(style.discountBadgeColor)));
    return badge;
}

QWidget *MarketPlaceDetails::_buildPriceSection()
{
    const MarketPlaceStyle &style = _viewModel->style();
    // The outer widget exists for the margin: its layout keeps the space outside the coloured box,
    // while the padding below lies inside it.
    auto *outer = new QWidget;
    auto *outerLayout = new QVBoxLayout(outer);
    const int margin = px(style.priceMargin);
    outerLayout->setContentsMargins(margin, margin, margin, margin);
    auto *box = new QFrame;
    box->setObjectName(QStringLiteral("priceBox"));
    box->setStyleSheet(QStringLiteral("#priceBox { background: %1; border-radius: %2px; %3 }")
                           .arg(css(style.priceBackgroundColor))
                           .arg(style.priceBorderRadius)
                           .arg(border(style.priceBorderWidth, style.priceBorderColor, style.priceBorderStyle)));
    outerLayout->addWidget(box);
    auto *row = new QHBoxLayout(box);
    const int padding = px(style.pricePadding);
    row->setContentsMargins(padding, padding, padding, padding);
    auto *prices = new QVBoxLayout;
    prices->setSpacing(2);
    // The struck-out amount appears only with a discount above 0; otherwise the final price stands
    // alone.
    if (_viewModel->discount > 0) {
        QLabel *old = text(MarketPlaceDetailsViewModel::money(_viewModel->saleAmount), QStringLiteral("oldPrice"),
                           style.priceFontSize * 0.8, faded(style.priceColor, 0.6));
        QFont font = old->font();
        font.setStrikeOut(true);
        old->setFont(font);
        prices->addWidget(old);
    }
    QLabel *price = text(MarketPlaceDetailsViewModel::money(_viewModel->finalPrice), QStringLiteral("finalPrice"),
                         style.priceFontSize, style.priceColor, style.priceFontWeight);
    price->setAlignment(style.priceTextAlign | Qt::AlignVCenter);
    prices->addWidget(price);
    row->addLayout(prices, 1);
    row->addWidget(_buildStockStatusBadge(), 0, Qt::AlignRight | Qt::AlignVCenter);
    return outer;
}

// The badge sits inside the price box, so a style that hides the price hides the stock status as
// well.
QWidget *MarketPlaceDetails::_buildStockStatusBadge()
{
    const MarketPlaceStyle &style = _viewModel->style();
    struct Look {
        QString text;
        QColor colour;
        MaterialIcon::Glyph icon;
    };
    const QString status = _viewModel->stockStatus();
    // Statuses must match exactly, including case; anything else falls through to the grey
    // "Unknown". QColor ignores the top byte of these numbers and makes each colour opaque.
    const Look look =
        status == u"in_stock"       ? Look{QStringLiteral("In Stock"), QColor(0xFF4CAF50u), MaterialIcon::checkCircle}
        : status == u"out_of_stock" ? Look{QStringLiteral("Out of Stock"), QColor(0xFFF44336u), MaterialIcon::cancel}
        : status == u"on_backorder" ? Look{QStringLiteral("Backorder"), QColor(0xFFFF9800u), MaterialIcon::schedule}
                                    : Look{QStringLiteral("Unknown"), QColor(0xFF9E9E9Eu), MaterialIcon::questionMark};
    auto *badge = new QFrame;
    badge->setObjectName(QStringLiteral("stockBadge"));
    badge->setStyleSheet(QStringLiteral("#stockBadge { background: %1; border: 1px solid %2; border-radius: 8px; }")
                             .arg(css(style.infoBadgeBackground), css(look.colour)));
    auto *row = new QHBoxLayout(badge);
    row->setContentsMargins(10, 6, 10, 6);
    row->setSpacing(4);
    row->addWidget(MaterialIcon::label(look.icon, 16, look.colour));
    row->addWidget(text(look.text, QStringLiteral("stockText"), 14, style.infoBadgeTextColor, 600));
    return badge;
}

QWidget *MarketPlaceDetails::_buildDescriptionSection(const QString &html)
{
    const MarketPlaceStyle &style = _viewModel->style();
    auto *section = new QWidget;
    section->setObjectName(QStringLiteral("description"));
    auto *column = new QVBoxLayout(section);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    column->addWidget(_heading(QStringLiteral("Description")));
    auto *box = new QFrame;
    box->setObjectName(QStringLiteral("descriptionBox"));
    box->setStyleSheet(QStringLiteral("#descriptionBox { background: %1; border-radius: %2px; }")
                           .arg(css(style.infoBadgeBackground))
                           .arg(style.generalBorderRadius));
    auto *inner = new QVBoxLayout(box);
    inner->setContentsMargins(16, 16, 16, 16);
    auto *view = new HtmlView(html);
    view->setObjectName(QStringLiteral("descriptionText"));
    view->setFont(FormPage::dmSans(14));
    // The document's style sheet applies only to HTML set after it, so the text already given to
    // the constructor is set once more below. Without that second call the colour and line height
    // would not take effect.
    view->document()->setDefaultStyleSheet(
        QStringLiteral("body { color: %1; line-height: 150%; }").arg(style.infoBadgeTextColor.name(QColor::HexRgb)));
    view->setHtml(html);
    view->setStyleSheet(QStringLiteral("QTextBrowser { background: transparent; border: none; color: %1; }")
                            .arg(css(style.infoBadgeTextColor)));
    inner->addWidget(view);
    auto *boxed = new QHBoxLayout;
    boxed->setContentsMargins(8, 0, 8, 0);
    boxed->addWidget(box);
    column->addLayout(boxed);
    return section;
}

QWidget *MarketPlaceDetails::_buildTimeSlotsSection()
{
    auto *section = new QWidget;
    section->setObjectName(QStringLiteral("timeSlots"));
    auto *column = new QVBoxLayout(section);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    column->addWidget(_heading(QStringLiteral("Available Time Slots")));
    // Entries that are not maps are left out.
    for (const Json::Value &slot : _viewModel->timeSlots) {
        if (slot.is_object())
            column->addWidget(_buildTimeSlotCard(slot.get_object()));
    }
    return section;
}

QWidget *MarketPlaceDetails::_buildTimeSlotCard(const Json::Object &slot)
{
    const MarketPlaceStyle &style = _viewModel->style();
    // Only a real boolean true makes a slot active. A missing entry, null, the string "true" or
    // the number 1 all show it as inactive.
    const Json::Value *activeValue = slot.if_contains("is_active");
    const bool active = activeValue && activeValue->is_bool() && activeValue->get_bool();
    const QColor accent = active ? style.productBadgeColor : style.infoBadgeTextColor;
    const QColor background = active ? QColor(Qt::white) : style.infoBadgeBackground;
    const QColor line = active ? style.productBadgeColor : style.generalBorderColor;
    // A width of 0 still draws a hairline.
    const double width = std::max(1.0, style.generalBorderWidth);
    // border() isn't used here because it draws nothing at width 0. With the minimum above, widths
    // of 0 and 0.5 both become 1px and 2.5 stays 2.5; only the style can remove the line.
    const QString lineStyle = MarketPlaceDetailsReaders::_getBorderStyle(style.generalBorderStyle)
                                  ? QStringLiteral("border: %1px solid %2;").arg(width).arg(css(line))
                                  : QStringLiteral("border: none;");
    auto *card = new QFrame;
    card->setObjectName(QStringLiteral("timeSlotCard"));
    card->setProperty("active", active);
    card->setStyleSheet(QStringLiteral("#timeSlotCard { background: %1; %2 border-radius: %3px; }")
                            .arg(css(background), lineStyle)
                            .arg(style.generalBorderRadius));
    addShadow(card, MarketPlaceDetailsReaders::_getBoxShadow(style.generalBoxShadow));
    auto *row = new QHBoxLayout(card);
    row->setContentsMargins(16, 16, 16, 16);
    row->setSpacing(12);
    QLabel *day = text(shown(slot, "day").toUpper(), QStringLiteral("slotDay"), 14, accent, 700);
    day->setStyleSheet(
        QStringLiteral("color: %1; background: %2; border-radius: 8px; padding: 6px 10px;")
            .arg(css(accent), css(active ? faded(style.productBadgeColor, 0.1) : style.infoBadgeBackground)));
    row->addWidget(day, 0, Qt::AlignTop);
    auto *details = new QVBoxLayout;
    details->setSpacing(2);
    // The dash is kept even if a time is missing: without a start, the text reads " - 10:00".
    details->addWidget(text(shown(slot, "start_time") + QStringLiteral(" - ") + shown(slot, "end_time"),
                            QStringLiteral("slotTimes"), 15, style.generalTitleFontColor, 600));
    // Capacity and notes are optional, and each line is left out entirely when its value isn't
    // found.
    if (styleValue(slot, "capacity"))
        details->addWidget(text(QStringLiteral("Capacity: ") + shown(slot, "capacity"), QStringLiteral("slotCapacity"),
                                13, faded(style.infoBadgeTextColor, 0.7)));
    if (styleValue(slot, "notes")) {
        QLabel *notes =
            text(shown(slot, "notes"), QStringLiteral("slotNotes"), 13, faded(style.infoBadgeTextColor, 0.5));
        QFont font = notes->font();
        font.setItalic(true);
        notes->setFont(font);
        notes->setWordWrap(true);
        details->addWidget(notes);
    }
    row->addLayout(details, 1);
    QLabel *mark = MaterialIcon::label(active ? MaterialIcon::checkCircle : MaterialIcon::cancel, 24, accent);
    mark->setObjectName(active ? QStringLiteral("activeMark") : QStringLiteral("inactiveMark"));
    row->addWidget(mark, 0, Qt::AlignVCenter);
    return card;
}

// ---- booking ----

QWidget *MarketPlaceDetails::_buildBookingButton()
{
    const MarketPlaceStyle &style = _viewModel->style();
    auto *box = new QFrame;
    box->setObjectName(QStringLiteral("bookingBox"));
    box->setStyleSheet(
        QStringLiteral("#bookingBox { background: white; border-radius: %1px; }").arg(style.generalBorderRadius));
    addShadow(box, MarketPlaceDetailsReaders::_getBoxShadow(style.generalBoxShadow));
    auto *row = new QHBoxLayout(box);
    row->setContentsMargins(0, 0, 0, 0);
    _bookingButton = new QPushButton(style.clickThroughActionLabel);
    _bookingButton->setObjectName(QStringLiteral("bookingButton"));
    _bookingButton->setCursor(Qt::PointingHandCursor);
    _bookingButton->setFont(FormPage::dmSans(px(style.clickThroughActionFontSize), style.clickThroughActionFontWeight));
    // A height of exactly 100 leaves the button at the height of its text plus 6 of padding above
    // and below. Any other value fixes the height, and the vertical padding drops to 0 so that it
    // doesn't take space from the label.
    const bool natural = style.clickThroughActionHeight == 100;
    const QString lineStyle = style.clickThroughActionBorderWidth > 0
                                  ? QStringLiteral("border: %1px solid %2;")
                                        .arg(style.clickThroughActionBorderWidth)
                                        .arg(css(style.clickThroughActionBorderColor))
                                  : QStringLiteral("border: none;");
    // Right is tested first, then centre; every other alignment, justified included, ends up as
    // left.
    const QString alignment = style.clickThroughActionTextAlign & Qt::AlignRight     ? QStringLiteral("right")
                              : style.clickThroughActionTextAlign & Qt::AlignHCenter ? QStringLiteral("center")
                                                                                     : QStringLiteral("left");
    _bookingButton->setStyleSheet(
        QStringLiteral("QPushButton { color: %1; background: %2; border-radius: %3px; %4"
                       " padding: %5px 8px; text-align: %6; }")
            .arg(css(style.clickThroughActionColor), css(style.clickThroughActionBackgroundColor))
            .arg(style.clickThroughActionBorderRadius)
            .arg(lineStyle)
            .arg(natural ? 6 : 0)
            .arg(alignment));
    if (!natural) {
        const int high = px(style.clickThroughActionHeight);
        // The added rule has the same selector as the first, so the two combine and the colours,
        // border and padding set above remain.
        _bookingButton->setStyleSheet(_bookingButton->styleSheet() +
                                      QStringLiteral(" QPushButton { min-height: %1px; max-height: %1px; }").arg(high));
        _bookingButton->setFixedHeight(high);
    }
    // A width of exactly 100 makes the button fill the row. Any other value fixes its width, and
    // the stretch after it holds it at the start of the row.
    if (style.clickThroughActionWidth == 100) {
        _bookingButton->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        row->addWidget(_bookingButton);
    } else {
        _bookingButton->setFixedWidth(px(style.clickThroughActionWidth));
        row->addWidget(_bookingButton);
        row->addStretch();
    }
    // Only sets the flag on the model; the form itself is built when the changed signal brings
    // _refresh round.
    connect(_bookingButton, &QPushButton::clicked, this, [this] { _viewModel->setShowBookingModal(true); });
    return box;
}

// Called from _refresh only while no overlay exists. The form's own close request and a click on
// the dimmed area both end in _closeForm, so there is one way to close.
void MarketPlaceDetails::_buildBookingModal()
{
    auto *form = new BookingForm(_viewModel, [this] { _closeForm(); });
    _overlay = new ModalOverlay(
        form, [this] { _closeForm(); }, _viewModel->style().generalPadding, _body);
    // Sizes the overlay now, since the event filter acts only on the next resize of _body. A child
    // added to a visible parent stays hidden until shown, and raise puts it above the scrolling
    // content.
    _overlay->setGeometry(_body->rect());
    _overlay->show();
    _overlay->raise();
}

// Doesn't touch the overlay: _refresh removes it once the model reports the change, and does
// nothing if no overlay is left.
void MarketPlaceDetails::_closeForm()
{
    _viewModel->setShowBookingModal(false);
}
