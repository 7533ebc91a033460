#pragma once

#include "modules/marketplace/market_place_details_view_model.h"
#include "modules/marketplace/market_place_picture.h"

#include <QFrame>
#include <QList>
#include <QPointer>
#include <QWidget>

#include <functional>

class BookingForm;
class QLabel;
class QPushButton;
class QVBoxLayout;

// A full-screen dimmed layer with its child in the middle; a tap on the
// dimmed area around the child runs onDismiss.
class ModalOverlay : public QWidget {
    Q_OBJECT
public:
    ModalOverlay(QWidget *child, std::function<void()> onDismiss, double padding, QWidget *parent = nullptr);

    QWidget *child() const { return _child; }
    void dismiss();

protected:
    void paintEvent(QPaintEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    QWidget *_child;
    QWidget *_centre;
    std::function<void()> _onDismiss;
};

// One bookable product or service: its gallery, title and badges, price and
// stock, description, weekly time slots and the booking button, every part
// styled by the configuration record. The booking form lies over the body
// while the view model says so.
class MarketPlaceDetails : public QWidget {
    Q_OBJECT
public:
    MarketPlaceDetails(Json::Object item, Json::Object configuration, MarketPlaceDetailsViewModel::Clock clock = {},
                       QWidget *parent = nullptr);
    ~MarketPlaceDetails() override;

    MarketPlaceDetailsViewModel *viewModel() const { return _viewModel; }
    BookingForm *bookingForm() const;
    ModalOverlay *overlay() const { return _overlay; }
    QPushButton *bookingButton() const { return _bookingButton; }
    MarketPlacePicture *mainPicture() const { return _mainPicture; }
    QList<QFrame *> thumbnails() const { return _thumbnails; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QWidget *_buildAppBar();
    QWidget *_buildContent();
    QWidget *_buildImageGallery();
    QWidget *_buildMainImage();
    QWidget *_buildImageThumbnails();
    QWidget *_buildProductInfo();
    QWidget *_buildTitleSection();
    QWidget *_buildProductTypeBadge();
    QWidget *_buildCategoryChip();
    QWidget *_buildDiscountBadge(const QString &text);
    QWidget *_buildPriceSection();
    QWidget *_buildStockStatusBadge();
    QWidget *_buildDescriptionSection(const QString &html);
    QWidget *_buildTimeSlotsSection();
    QWidget *_buildTimeSlotCard(const Json::Object &slot);
    QWidget *_buildBookingButton();
    void _buildBookingModal();
    QLabel *_heading(const QString &text) const;
    void _refresh();
    void _closeForm();

    MarketPlaceDetailsViewModel *_viewModel;
    QWidget *_body = nullptr;
    QFrame *_mainFrame = nullptr;
    QPointer<MarketPlacePicture> _mainPicture;
    QString _shownImage;
    QList<QFrame *> _thumbnails;
    QPushButton *_bookingButton = nullptr;
    QPointer<ModalOverlay> _overlay;
};
