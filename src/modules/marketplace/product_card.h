#pragma once

#include "modules/marketplace/market_place_style.h"

#include <QWidget>

#include <functional>

class ElidedLabel;
class MarketPlacePicture;
class QLabel;

// The outline and ground of a card part: a rounded box with an optional
// solid line.
class ProductCardBox : public QWidget {
    Q_OBJECT
public:
    struct Look {
        QColor background;
        double radius = 0;
        double borderWidth = 0;
        QColor borderColor;
        bool solid = true;
    };

    explicit ProductCardBox(Look look, QWidget *parent = nullptr);
    const Look &look() const { return _look; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    Look _look;
};

// One catalogue item as a grid tile: its picture with the discount badge,
// title and type mark, category and price, stock badge and the action
// button, all styled by the item's service configuration entry. A press
// anywhere on it runs onTap.
class ProductCard : public QWidget {
    Q_OBJECT
public:
    ProductCard(const Json::Object &item, const Json::Object &configuration, std::function<void()> onTap,
                QWidget *parent = nullptr);

    // "$" and the amount without decimals.
    static QString money(double amount);
    // "25% OFF"; none without a discount or with a sale amount of 0.
    static std::optional<QString> discountText(double saleAmount, double discount);

    const MarketPlaceStyle &style() const { return _style; }
    ProductCardBox *box() const { return _box; }
    MarketPlacePicture *picture() const { return _picture; }
    QLabel *discountBadge() const { return _discountBadge; }
    ElidedLabel *titleLabel() const { return _title; }
    QLabel *typeMark() const { return _typeMark; }
    ElidedLabel *categoryLabel() const { return _category; }
    ProductCardBox *priceBlock() const { return _priceBlock; }
    QLabel *oldPriceLabel() const { return _oldPrice; }
    QLabel *priceLabel() const { return _price; }
    QLabel *stockBadge() const { return _stockBadge; }
    ProductCardBox *actionButton() const { return _action; }
    // The vertical shift of the box within the tile.
    double shift() const;

protected:
    void resizeEvent(QResizeEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    QWidget *_buildImage();
    QWidget *_buildDetails();
    QWidget *_buildPrice();
    QLabel *_buildStockStatusBadge(const QString &status, const QColor &background, const QColor &textColor);
    QWidget *_buildAction();

    Json::Object _item;
    MarketPlaceStyle _style;
    std::function<void()> _onTap;
    double _saleAmount = 0;
    double _discount = 0;
    double _finalPrice = 0;
    bool _pressed = false;
    ProductCardBox *_box = nullptr;
    MarketPlacePicture *_picture = nullptr;
    QLabel *_discountBadge = nullptr;
    ElidedLabel *_title = nullptr;
    QLabel *_typeMark = nullptr;
    ElidedLabel *_category = nullptr;
    ProductCardBox *_priceBlock = nullptr;
    QLabel *_oldPrice = nullptr;
    QLabel *_price = nullptr;
    QLabel *_stockBadge = nullptr;
    ProductCardBox *_action = nullptr;
};
