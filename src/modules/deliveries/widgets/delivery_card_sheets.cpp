/*
 * Builds the bottom sheets a delivery card opens, one with the details of the delivery and one for
 * picking photos, along with the image tiles and the card's own methods that fill and open them. A
 * card method builds the sheet, pushes it on the Navigator and waits for its result. The photo
 * sheet answers with an invalid QVariant for no choice or with a list of scaled files, which may
 * be empty. Those files are temporary: the sheet deletes them unless it hands them over, and then
 * the card deletes them after the upload. Cards can disappear while a sheet is open, so code that
 * runs later holds them through a QPointer.
 */
#include "modules/deliveries/widgets/delivery_card_sheets.h"

#include "core/translations/app_translations.h"
#include "modules/deliveries/delivery_control_form_screen.h"
#include "modules/deliveries/widgets/delivery_card.h"
#include "modules/deliveries/widgets/delivery_card_parts.h"
#include "modules/deliveries/widgets/delivery_glyphs.h"
#include "modules/deliveries/widgets/delivery_image_viewer.h"
#include "platform/file_picker.h"
#include "platform/material_icon.h"
#include "platform/navigator.h"
#include "platform/network_image_loader.h"
#include "shared/components/navigation.h"
#include "shared/network/color_manager.h"
#include "shared/utilities/date_text.h"
#include "widgets/text/plain_label.h"

#include <QDir>
#include <QFile>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

constexpr int sheetRadius = 20;
// Free space at the top of a sheet for the drag handle, which is painted from 10 to 14 px; the
// content of both sheets starts below it.
constexpr int handleSpace = 24;
const QColor textGrey = QColor::fromRgba(0xFF757575);
const QColor lineGrey = QColor::fromRgba(0xFFE0E0E0);

QPushButton *outlined(const QString &text, const QString &name, QWidget *parent)
{
    auto *button = new QPushButton(text, parent);
    button->setObjectName(name);
    button->setCursor(Qt::PointingHandCursor);
    button->setFixedHeight(44);
    // The single arg() call fills both places of %1, so text and border share the colour.
    button->setStyleSheet(QStringLiteral("QPushButton { background: white; color: %1; border: 1px solid %1;"
                                         " border-radius: 10px; padding: 0 16px; font-weight: 600; }")
                              .arg(ColorManager::mainColor.name()));
    return button;
}

QPushButton *filled(const QString &text, const QString &name, QWidget *parent)
{
    auto *button = new QPushButton(text, parent);
    button->setObjectName(name);
    button->setCursor(Qt::PointingHandCursor);
    button->setFixedHeight(44);
    button->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: white; border: none;"
                                         " border-radius: 10px; padding: 0 16px; font-weight: 600; }")
                              .arg(ColorManager::mainColor.name()));
    return button;
}

// The details sheet asks for the full height. The photo sheet passes 0 and, when its strip of
// pictures comes or goes, has itself laid out again in _showPicked().
RouteOptions sheetRoute(bool fullHeight)
{
    RouteOptions options;
    options.kind = RouteKind::BottomSheet;
    options.scrollControlled = true;
    options.sheet.height = fullHeight ? 1.0 : 0;
    options.sheet.dragToClose = true;
    return options;
}

// Texts of the labels under the widget, in layout order.
void collectTexts(const QWidget *widget, QStringList &texts)
{
    // Walks depth first in the order the children were given their parent, so rows have to be
    // added in the order they are read. Layouts are children too and are skipped by the cast; a
    // label is searched further, as it can hold widgets itself.
    for (QObject *child : widget->children()) {
        auto *part = qobject_cast<QWidget *>(child);
        if (!part)
            continue;
        if (auto *label = qobject_cast<QLabel *>(part); label && !label->text().isEmpty())
            texts.append(label->text());
        collectTexts(part, texts);
    }
}

} // namespace

// ---- frames ----

QToolButton *addFilterSheetHeader(QWidget *sheet, QVBoxLayout *column, QWidget *beside)
{
    // Title and close button become children of the sheet, and the row is added to the caller's
    // column. The button is returned unconnected, so the caller has to connect what closing does;
    // beside may be null.
    auto *header = new QHBoxLayout;
    auto *title = new PlainLabel(deliveryText("Models.ListPolicies.filters"), sheet);
    title->setStyleSheet(QStringLiteral("font-size: 18px; font-weight: bold; color: #0F172A;"));
    header->addWidget(title, 1);
    if (beside)
        header->addWidget(beside);
    auto *close = new QToolButton(sheet);
    close->setObjectName(QStringLiteral("closeFilterSheet"));
    close->setAutoRaise(true);
    close->setIcon(MaterialIcon::icon(MaterialIcon::close, 22, QColor(0x75, 0x75, 0x75)));
    header->addWidget(close);
    column->addLayout(header);
    return close;
}

DeliverySheetFrame::DeliverySheetFrame(QWidget *parent) : QWidget(parent)
{
    // The frame paints its own ground, so nothing is filled in beforehand behind the rounded top
    // corners.
    setAttribute(Qt::WA_NoSystemBackground);
}

void DeliverySheetFrame::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(Qt::white);
    // The shape reaches 20 px below the widget, so its lower corners are cut off and only the top
    // looks round: a sheet 400 px high is drawn as one of 420.
    painter.drawRoundedRect(QRectF(rect()).adjusted(0, 0, 0, sheetRadius), sheetRadius, sheetRadius);
    painter.setBrush(lineGrey);
    painter.drawRoundedRect(QRectF(width() / 2.0 - 20, 10, 40, 4), 2, 2);
}

// Stacks a fixed header, a scrolling body and a fixed footer, so the buttons stay in reach however
// long the details are. The sections are taken over by the body. Both close buttons are connected
// here, but the edit button is not: _showDeliveryDetails() does that, as it holds the record to
// edit.
DeliveryDetailsSheet::DeliveryDetailsSheet(const QString &title, const QList<QWidget *> &sections,
                                           const QString &closeText, const QString &editText, QWidget *parent)
    : DeliverySheetFrame(parent)
{
    setObjectName(QStringLiteral("deliveryDetailsSheet"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, handleSpace, 0, 0);
    column->setSpacing(0);

    auto *header = new QHBoxLayout;
    header->setContentsMargins(20, 4, 12, 12);
    header->setSpacing(12);
    header->addWidget(MaterialIcon::label(DeliveryGlyphs::deliveryDining, 28, ColorManager::mainColor, this));
    _title = deliveryLabel(title, this, 18, ColorManager::black, true);
    _title->setObjectName(QStringLiteral("sheetTitle"));
    // Ignored lets a long name be cut instead of widening the sheet; the tooltip still gives the
    // whole name.
    _title->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    _title->setToolTip(title);
    header->addWidget(_title, 1);
    _closeIcon = new QToolButton(this);
    _closeIcon->setObjectName(QStringLiteral("closeSheet"));
    _closeIcon->setAutoRaise(true);
    _closeIcon->setCursor(Qt::PointingHandCursor);
    _closeIcon->setIcon(MaterialIcon::icon(MaterialIcon::close, 24, textGrey));
    _closeIcon->setIconSize(QSize(24, 24));
    header->addWidget(_closeIcon);
    column->addLayout(header);

    auto *divider = new QWidget(this);
    divider->setFixedHeight(1);
    // A bare QWidget draws no ground of its own accord; with this it is filled with the Window
    // colour of its palette, which makes the line.
    divider->setAutoFillBackground(true);
    QPalette line = divider->palette();
    line.setColor(QPalette::Window, lineGrey);
    divider->setPalette(line);
    column->addWidget(divider);

    auto *scroll = new QScrollArea(this);
    scroll->setObjectName(QStringLiteral("sheetBody"));
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->viewport()->setAutoFillBackground(false);
    _body = new QWidget;
    _body->setAutoFillBackground(false);
    auto *body = new QVBoxLayout(_body);
    body->setContentsMargins(20, 16, 20, 24);
    body->setSpacing(20);
    for (QWidget *section : sections)
        body->addWidget(section);
    // Takes up the space left over when the sections are shorter than the sheet, so they stay at
    // the top at their own height.
    body->addStretch(1);
    // The body has no parent until here; the scroll area now owns it. Its layout is set before
    // this call, as QScrollArea expects.
    scroll->setWidget(_body);
    column->addWidget(scroll, 1);

    auto *footer = new QWidget(this);
    footer->setObjectName(QStringLiteral("sheetFooter"));
    // Needed for a plain QWidget to draw the ground and border of its style sheet. The selector by
    // object name keeps both off the buttons inside.
    footer->setAttribute(Qt::WA_StyledBackground);
    footer->setStyleSheet(QStringLiteral("#sheetFooter { background: #FAFAFA; border-top: 1px solid #E0E0E0; }"));
    auto *buttons = new QHBoxLayout(footer);
    buttons->setContentsMargins(20, 12, 20, 16);
    buttons->setSpacing(12);
    _close = outlined(closeText, QStringLiteral("closeButton"), footer);
    _edit = filled(editText, QStringLiteral("editButton"), footer);
    buttons->addWidget(_close, 1);
    buttons->addWidget(_edit, 1);
    column->addWidget(footer);

    // The navigator is looked up at the press, as the sheet is not yet pushed while it is being
    // built. The sheet closes without a result.
    const auto closeSheet = [this] {
        if (Navigator *navigator = Navigator::of(this))
            navigator->close(this);
    };
    connect(_closeIcon, &QToolButton::clicked, this, closeSheet);
    connect(_close, &QPushButton::clicked, this, closeSheet);
}

QString DeliveryDetailsSheet::title() const
{
    return _title->text();
}

QStringList DeliveryDetailsSheet::texts() const
{
    QStringList texts;
    // Starts at the body, so the title in the header and the footer's buttons are left out.
    collectTexts(_body, texts);
    return texts;
}

// Takes over the sheet in either case: without a navigator it is deleted here and an invalid
// QVariant comes back, otherwise it is pushed. The caller must not use the sheet after waiting for
// this.
QCoro::Task<QVariant> DeliveryDetailsSheet::open(QWidget *context, DeliveryDetailsSheet *sheet)
{
    Navigator *navigator = Navigator::of(context);
    if (!navigator) {
        delete sheet;
        co_return QVariant();
    }
    const RouteOptions options = sheetRoute(true);
    co_return co_await navigator->push(sheet, options);
}

// ---- photo sheet ----

DeliveryPhotoSheet::DeliveryPhotoSheet(QWidget *parent)
    : DeliverySheetFrame(parent), _closeButton(new QToolButton(this)), _strip(new QScrollArea(this))
{
    setObjectName(QStringLiteral("deliveryPhotoSheet"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(20, handleSpace, 20, 20);
    column->setSpacing(12);

    _closeButton->setObjectName(QStringLiteral("closePhotoSheet"));
    _closeButton->setAutoRaise(true);
    _closeButton->setCursor(Qt::PointingHandCursor);
    _closeButton->setIcon(MaterialIcon::icon(MaterialIcon::close, 24, textGrey));
    _closeButton->setIconSize(QSize(24, 24));
    column->addWidget(_closeButton, 0, Qt::AlignRight);

    _strip->setObjectName(QStringLiteral("pickedStrip"));
    _strip->setFrameShape(QFrame::NoFrame);
    _strip->setFixedHeight(120);
    _strip->setWidgetResizable(true);
    _strip->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto *thumbs = new QWidget;
    _thumbs = new QHBoxLayout(thumbs);
    _thumbs->setContentsMargins(0, 0, 0, 0);
    _thumbs->setSpacing(8);
    _strip->setWidget(thumbs);
    // Without picks the strip would be an empty band of 120 px; _showPicked() shows it once there
    // is a picture.
    _strip->hide();
    column->addWidget(_strip);

    _pick = outlined(deliveryText("Models.CustomerInvoiceTemplate.upload_image"), QStringLiteral("pickPhotos"), this);
    _pick->setIcon(MaterialIcon::icon(DeliveryGlyphs::photoLibrary, 20, ColorManager::mainColor));
    column->addWidget(_pick);
    _confirm = filled(deliveryText("Resources.Actions.confirm"), QStringLiteral("confirmPhotos"), this);
    column->addWidget(_confirm);
    _withoutImages = new QPushButton(QStringLiteral("Deliver Without Images"), this);
    _withoutImages->setObjectName(QStringLiteral("deliverWithoutImages"));
    _withoutImages->setCursor(Qt::PointingHandCursor);
    _withoutImages->setFlat(true);
    _withoutImages->setMinimumHeight(40);
    _withoutImages->setStyleSheet(QStringLiteral("QPushButton { color: #757575; border: none; }"));
    column->addWidget(_withoutImages);

    // The three ways out differ in their result: closing gives an invalid QVariant, which leaves
    // the delivery as it is; confirming gives the picked files; the last button gives a valid but
    // empty list, which still marks it delivered. Confirming with nothing picked therefore has the
    // same effect as the last button.
    connect(_closeButton, &QToolButton::clicked, this, [this] { _finish(QVariant()); });
    connect(_pick, &QPushButton::clicked, this, [this] { pickImagesFromGallery(); });
    connect(_confirm, &QPushButton::clicked, this, [this] {
        // Set before closing, because the destructor reads it: otherwise the files would be
        // deleted before the card has uploaded them.
        _handedOver = true;
        _finish(QVariant(_picked));
    });
    // Pictures picked before this press are not handed over, so the destructor deletes their
    // scaled copies.
    connect(_withoutImages, &QPushButton::clicked, this, [this] { _finish(QVariant(QStringList())); });
}

DeliveryPhotoSheet::~DeliveryPhotoSheet()
{
    // Picks that were not handed over are not needed any more.
    if (!_handedOver)
        dropScaled(_picked);
}

void DeliveryPhotoSheet::_finish(const QVariant &result)
{
    if (Navigator *navigator = Navigator::of(this))
        navigator->close(this, result);
}

// Adds to the pictures picked earlier instead of replacing them. The sheet holds the paths of
// scaled copies, not those of the chosen originals.
QCoro::Task<> DeliveryPhotoSheet::pickImagesFromGallery()
{
    // The sheet can be closed while the picker is open. After the wait, self is tested before any
    // member is touched.
    const QPointer<DeliveryPhotoSheet> self(this);
    FilePicker::Request request;
    request.kind = FilePicker::Kind::Images;
    request.multiple = true;
    const std::optional<QStringList> chosen = co_await FilePicker::instance().pick(request, this);
    // A cancelled picker and an empty choice both leave the earlier picks as they are.
    if (!self || !chosen || chosen->isEmpty())
        co_return;
    // A picture that cannot be scaled is logged and skipped, so the others are still added.
    // Nothing is awaited inside the loop, so the check of self above holds to the end.
    for (const QString &path : *chosen) {
        const Result<QString> scaled = DeliveryCard::scaledForUpload(path);
        if (!scaled) {
            qCDebug(lcDeliveryCard).noquote() << "Error picking images: " << path << ": " << scaled.error();
            continue;
        }
        _picked.append(scaled.value());
    }
    _showPicked();
}

void DeliveryPhotoSheet::removeImage(int index)
{
    // An index outside the list is ignored, for instance 2 when two pictures are left.
    if (index < 0 || index >= _picked.size())
        return;
    // The path leaves the list before its file is deleted, so _showPicked() does not try to load a
    // missing picture.
    dropScaled({_picked.takeAt(index)});
    _showPicked();
}

void DeliveryPhotoSheet::dropScaled(const QStringList &files)
{
    // Only files below this folder are deleted, so a path to a user's own picture is left alone.
    // The slash at the end keeps a folder whose name merely begins the same from matching.
    const QString folder = QDir::tempPath() + QStringLiteral("/orvane-delivery-photos/");
    for (const QString &file : files) {
        if (!file.startsWith(folder))
            continue;
        QFile::remove(file);
        // rmdir() removes only an empty folder, so one that still holds other pictures stays.
        QDir().rmdir(QFileInfo(file).absolutePath());
    }
}

void DeliveryPhotoSheet::_showPicked()
{
    // Rebuilds the strip from nothing. The stretch at its end is an item without a widget, and
    // deleting a null pointer has no effect.
    while (QLayoutItem *item = _thumbs->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    for (int index = 0; index < _picked.size(); ++index) {
        auto *thumb = new PlainLabel(_strip->widget());
        thumb->setObjectName(QStringLiteral("pickedThumb"));
        thumb->setFixedSize(120, 120);
        const QImage image(_picked[index]);
        // Fills the square and cuts off the rest: a picture of 1080 × 720 becomes 180 × 120, of
        // which the left 120 columns are shown. A portrait keeps its top.
        thumb->setPixmap(QPixmap::fromImage(
            image.scaled(120, 120, Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation).copy(0, 0, 120, 120)));
        auto *remove = new QToolButton(thumb);
        remove->setObjectName(QStringLiteral("removePicked"));
        remove->setText(QStringLiteral("×"));
        remove->setCursor(Qt::PointingHandCursor);
        remove->setFixedSize(22, 22);
        remove->setStyleSheet(QStringLiteral("QToolButton { color: white; background: #B3000000; border: none;"
                                             " border-radius: 11px; font-size: 14px; font-weight: bold; }"));
        // Places the button at x = 94; being 22 px wide, it ends 4 px before the right edge.
        remove->move(120 - 26, 4);
        // The index is the position at the time of building. Removing picture 1 of three turns
        // number 2 into 1, which is why removeImage() has the whole strip built again.
        connect(remove, &QToolButton::clicked, this, [this, index] { removeImage(index); });
        _thumbs->addWidget(thumb);
    }
    _thumbs->addStretch(1);
    _strip->setVisible(!_picked.isEmpty());
    updateGeometry();
    // The layer's own size has not changed, so Qt would send it no resize event. This one, with
    // equal old and new size, makes it place the sheet again.
    if (QWidget *layer = parentWidget()) {
        // The sheet takes the height its content now needs.
        QResizeEvent resize(layer->size(), layer->size());
        QCoreApplication::sendEvent(layer, &resize);
    }
}

// ---- image tile ----

DeliveryImageTile::DeliveryImageTile(const QUrl &address, QWidget *parent) : QWidget(parent), _address(address)
{
    setObjectName(QStringLiteral("deliveryImageTile"));
    setCursor(Qt::PointingHandCursor);
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    // Without this flag a layout does not ask the tile for a height that follows its width.
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    // The tile is shown at once with a placeholder, and the answer comes later by one of the two
    // signals. With the tile as context, the connections end when it is destroyed.
    ImageWait *wait = NetworkImageLoader::instance().load(address, this);
    connect(wait, &ImageWait::loaded, this, [this, wait](const QImage &image) {
        _image = image;
        // The wait object is the sender of the signal being handled, so it is deleted later rather
        // than inside its own signal.
        wait->deleteLater();
        update();
    });
    connect(wait, &ImageWait::failed, this, [this, wait] {
        _failed = true;
        wait->deleteLater();
        update();
    });
}

void DeliveryImageTile::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    QPainterPath clip;
    clip.addRoundedRect(QRectF(rect()), 8, 8);
    painter.setClipPath(clip);
    painter.fillRect(rect(), QColor::fromRgba(0xFFEEEEEE));
    // Stands for two states: the picture is still loading, or it failed and gets the broken-image
    // icon.
    if (_image.isNull()) {
        const QPixmap glyph =
            MaterialIcon::pixmap(_failed ? MaterialIcon::brokenImage : MaterialIcon::image, 32, textGrey);
        painter.drawPixmap((width() - 32) / 2, (height() - 32) / 2, glyph);
        return;
    }
    // Shows the whole picture, centred: 1080 × 720 in a tile of 120 × 120 becomes 120 × 80 and
    // starts at y = 20, with the grey ground above and below.
    QSize fitted = _image.size().scaled(size(), Qt::KeepAspectRatio);
    const QRect place((width() - fitted.width()) / 2, (height() - fitted.height()) / 2, fitted.width(),
                      fitted.height());
    QPainterPath rounded;
    rounded.addRoundedRect(QRectF(place), 8, 8);
    // Replaces the clip of the tile instead of adding to it, so the corners of the picture itself
    // are rounded even where it does not reach the tile's edge.
    painter.setClipPath(rounded);
    painter.drawImage(place, _image);
}

void DeliveryImageTile::mouseReleaseEvent(QMouseEvent *event)
{
    // As with a button, letting go outside the tile takes the press back. Accepting the event
    // keeps it from travelling on to the parent.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        emit clicked();
    event->accept();
}

// ---- the card's sheets ----

QWidget *DeliveryCard::_buildInfoRow(const QString &label, const QString &value)
{
    // Made without a parent: the section or box that receives the row becomes its owner.
    auto *row = new QWidget;
    row->setObjectName(QStringLiteral("infoRow"));
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 4, 0, 4);
    layout->setSpacing(8);
    QLabel *name = deliveryLabel(label, row, 13, textGrey);
    name->setObjectName(QStringLiteral("infoLabel"));
    // One width for the labels, so the values of different rows start at the same place.
    // AlignLeading puts the label on the right in a right-to-left layout.
    name->setFixedWidth(100);
    name->setAlignment(Qt::AlignLeading | Qt::AlignTop);
    layout->addWidget(name, 0, Qt::AlignTop);
    QLabel *text = deliveryLabel(value, row, 14, ColorManager::black, true);
    text->setObjectName(QStringLiteral("infoValue"));
    text->setWordWrap(true);
    // Room for two lines and 2 px: with a line spacing of 17 that is 36. A longer value wraps but
    // is cut off after the second line.
    text->setMaximumHeight(text->fontMetrics().lineSpacing() * 2 + 2);
    layout->addWidget(text, 1);
    return row;
}

QWidget *DeliveryCard::_buildInfoSection(const QList<QWidget *> &rows, MaterialIcon::Glyph icon, const QString &title)
{
    auto *section = new QWidget;
    section->setObjectName(QStringLiteral("infoSection"));
    auto *column = new QVBoxLayout(section);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    auto *heading = new QHBoxLayout;
    heading->setSpacing(8);
    heading->addWidget(MaterialIcon::label(icon, 18, textGrey, section));
    QLabel *name = deliveryLabel(title, section, 15, ColorManager::black, true);
    name->setObjectName(QStringLiteral("sectionTitle"));
    heading->addWidget(name, 1);
    column->addLayout(heading);
    auto *box = new DeliveryBox(QColor::fromRgba(0xFFFAFAFA), lineGrey, section);
    auto *inner = new QVBoxLayout(box);
    inner->setContentsMargins(14, 10, 14, 10);
    inner->setSpacing(2);
    for (QWidget *row : rows) {
        // From here the box owns the row, so a row can be given to one section only.
        row->setParent(box);
        inner->addWidget(row);
    }
    column->addWidget(box);
    return section;
}

QWidget *DeliveryCard::_buildRecurringBox(const QString &title, const QList<QWidget *> &rows)
{
    // Unlike in _buildInfoSection(), the heading stands inside the box. The box is returned
    // without a parent, for the sheet's body to take over.
    auto *box = new DeliveryBox(QColor::fromRgba(0xFFE3F2FD), QColor::fromRgba(0xFF90CAF9));
    box->setObjectName(QStringLiteral("recurringBox"));
    auto *column = new QVBoxLayout(box);
    column->setContentsMargins(14, 12, 14, 12);
    column->setSpacing(4);
    auto *heading = new QHBoxLayout;
    heading->setSpacing(8);
    const QColor darkBlue = QColor::fromRgba(0xFF0D47A1);
    heading->addWidget(MaterialIcon::label(MaterialIcon::repeat, 18, darkBlue, box));
    QLabel *name = deliveryLabel(title, box, 15, darkBlue, true);
    name->setObjectName(QStringLiteral("recurringTitle"));
    heading->addWidget(name, 1);
    column->addLayout(heading);
    for (QWidget *row : rows) {
        row->setParent(box);
        column->addWidget(row);
    }
    return box;
}

QWidget *DeliveryCard::_buildRecurringInfo(const Json::Object &info) const
{
    QList<QWidget *> rows;
    // A key the plan lacks gets no row: with only frequency and interval the box has two. The
    // order is that of the calls below, not that of the object.
    const auto add = [&](std::string_view key, const char *label) {
        if (const Json::Value *value = info.if_contains(key))
            rows.append(_buildInfoRow(deliveryText(label), QString::fromStdString(Json::mapText(*value))));
    };
    add("frequency", "Models.Delivery.repeats");
    add("interval", "Models.Delivery.every");
    add("ends", "Models.Delivery.ends");
    add("count", "Models.Delivery.occurrences");
    return _buildRecurringBox(deliveryText("Models.Delivery.repeats"), rows);
}

QWidget *DeliveryCard::_buildDeliveryImagesSection()
{
    const QStringList images = _delivery.images.value_or(QStringList());
    auto *section = new QWidget;
    section->setObjectName(QStringLiteral("imagesSection"));
    auto *column = new QVBoxLayout(section);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    auto *heading = new QHBoxLayout;
    heading->setSpacing(8);
    heading->addWidget(MaterialIcon::label(DeliveryGlyphs::photoLibrary, 18, textGrey, section));
    heading->addWidget(deliveryLabel(deliveryText("Models.Ticket.images"), section, 15, ColorManager::black, true), 1);
    column->addLayout(heading);
    auto *box = new DeliveryBox(QColor::fromRgba(0xFFFAFAFA), lineGrey, section);
    auto *inner = new QVBoxLayout(box);
    inner->setContentsMargins(12, 12, 12, 12);
    inner->setSpacing(8);
    auto *grid = new QGridLayout;
    grid->setSpacing(8);
    // The tiles belong to the sheet, which can outlive the card, as a list may drop the card while
    // the sheet is open. A press then does nothing.
    const QPointer<DeliveryCard> self(const_cast<DeliveryCard *>(this));
    for (int index = 0; index < images.size(); ++index) {
        auto *tile = new DeliveryImageTile(QUrl(_getFullImageUrl(images[index])), box);
        connect(tile, &DeliveryImageTile::clicked, tile, [self, index] {
            if (self)
                self->_showImageFullScreen(index);
        });
        // Fills three to a row: picture 4, counted from 0, goes to row 1, column 1.
        grid->addWidget(tile, index / 3, index % 3);
    }
    // Gives the unused columns a share as well, so a single picture takes a third of the width and
    // not all of it.
    for (int column = 0; column < 3; ++column)
        grid->setColumnStretch(column, 1);
    inner->addLayout(grid);
    QLabel *count = deliveryLabel(QStringLiteral("%1 %2").arg(images.size()).arg(deliveryText("Models.Ticket.images")),
                                  box, 12, textGrey);
    count->setObjectName(QStringLiteral("imagesCount"));
    inner->addWidget(count);
    column->addWidget(box);
    return section;
}

QCoro::Task<> DeliveryCard::_showImageFullScreen(int index)
{
    Navigator *navigator = Navigator::of(this);
    const QStringList images = _delivery.images.value_or(QStringList());
    if (!navigator || images.isEmpty())
        co_return;
    // The viewer gets the addresses of all pictures along with the index of the pressed one, in
    // the same order as the tiles.
    QList<QUrl> addresses;
    for (const QString &image : images)
        addresses.append(QUrl(_getFullImageUrl(image)));
    RouteOptions options;
    options.kind = RouteKind::Dialog;
    options.widthShare = 1.0;
    // Black at 222 of 255, about 87 % opaque, so the screen behind only just shows through.
    options.barrierColor = QColor(0, 0, 0, 222);
    co_await navigator->push(new DeliveryImageViewer(addresses, index), options);
}

QCoro::Task<> DeliveryCard::_showDeliveryDetails()
{
    // Tested before anything is built, since the rows and sections have no owner until the sheet
    // takes them.
    if (!Navigator::of(this))
        co_return;
    QList<QWidget *> overview{
        _buildInfoRow(deliveryText("Models.Delivery.delivery_status"), _delivery.stateDelivery),
        _buildInfoRow(deliveryText("Models.Delivery.delivery_type"), _delivery.typeDelivery),
        _buildInfoRow(QStringLiteral("#"), _delivery.deliveryCode),
        _buildInfoRow(deliveryText("Models.Delivery.scheduled_at"),
                      DateText::format(_delivery.deliveredDate, u"MMM dd, yyyy • HH:mm", DateZone::Local)),
    };
    // A line without a label, added to the overview only on the day of the delivery.
    if (_isTodayDelivery(_delivery.deliveredDate))
        overview.append(_buildInfoRow(QString(), QStringLiteral("Delivery scheduled for today")));
    QList<QWidget *> sections{
        _buildInfoSection(overview, MaterialIcon::info, deliveryText("Resources.Sections.delivery_overview"))};
    // Absent and empty lists are treated alike: no section, rather than one that counts 0
    // pictures.
    if (_delivery.images && !_delivery.images->isEmpty())
        sections.append(_buildDeliveryImagesSection());
    sections.append(
        _buildInfoSection({_buildInfoRow(deliveryText("Models.Delivery.name"), _delivery.receiverName),
                           _buildInfoRow(deliveryText("Models.Delivery.phone"), _delivery.receiverPhone),
                           _buildInfoRow(deliveryText("Models.Delivery.address"), _delivery.receiverAddress)},
                          MaterialIcon::person, deliveryText("Models.Delivery.receiver")));
    // Both are needed: a delivery marked as recurring but without plan details gets no box.
    if (_delivery.isRecurring && _delivery.repeatInfo)
        sections.append(_buildRecurringInfo(*_delivery.repeatInfo));

    auto *sheet = new DeliveryDetailsSheet(_delivery.receiverName, sections, deliveryText("Resources.Actions.close"),
                                           deliveryText("Resources.Actions.edit"));
    // A copy, because the card may be given another row or be destroyed while the sheet is open.
    // The form opens with the row as it was when the sheet was built.
    const Json::Object record = _deliveryMap;
    connect(sheet->editButton(), &QPushButton::clicked, sheet, [sheet, record] {
        // Looked up while the sheet still stands in the navigator. After close() only this pointer
        // is used, not the sheet, so the form opens in its place.
        Navigator *navigator = Navigator::of(sheet);
        if (!navigator)
            return;
        navigator->close(sheet);
        navigator->open(new DeliveryControlFormScreen(false, std::nullopt, record));
    });
    co_await DeliveryDetailsSheet::open(this, sheet);
}

QCoro::Task<> DeliveryCard::_showImageUploadSheet()
{
    Navigator *navigator = Navigator::of(this);
    // While the delivery is already being marked as delivered, no second photo sheet opens.
    if (!navigator || _delivering)
        co_return;
    const QPointer<DeliveryCard> self(this);
    const QVariant chosen = co_await navigator->push(new DeliveryPhotoSheet, sheetRoute(false));
    // Invalid means that no choice was made. An empty list is valid and goes on, to mark the
    // delivery without photos.
    if (!chosen.isValid())
        co_return;
    const QStringList files = chosen.toStringList();
    // The card disappeared while the sheet was open, so nothing is marked. The sheet has given up
    // its files, so they must be deleted here.
    if (!self) {
        DeliveryPhotoSheet::dropScaled(files);
        co_return;
    }
    co_await _markAsDelivered(files);
    // Only after the wait, because the upload reads these files. The list is local and
    // dropScaled() uses nothing of the card, so this also works if the card is gone by now.
    DeliveryPhotoSheet::dropScaled(files);
}
