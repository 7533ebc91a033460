#pragma once

#include "shared/utilities/json.h"

#include <QColor>
#include <QCoroTask>
#include <QPointF>
#include <QString>

#include <optional>

// How a picture fills its frame.
enum class BoxFit { fill, contain, cover, fitWidth, fitHeight, none, scaleDown };

// One black drop shadow.
struct BoxShadow {
    QPointF offset;
    double opacity = 0;
    double blurRadius = 0;

    bool operator==(const BoxShadow &) const = default;
};

// Every style value of a marketplace configuration (or of one of its
// service configuration entries), read once. Border styles and shadow names
// stay texts: each consumer applies its own reader to them.
struct MarketPlaceStyle {
    bool showImage = true;
    BoxFit imageFit = BoxFit::contain;
    double imageWidth = 100;
    double imageHeight = 300;
    double imageBorderRadius = 5;
    QColor imageBorderColor;
    QString imageBorderStyle;
    double imageBorderWidth = 0;
    double generalMargin = 8;
    double generalPadding = 8;
    double generalBorderRadius = 5;
    QColor generalBorderColor;
    QString generalBorderStyle;
    double generalBorderWidth = 0;
    QColor generalBackgroundColor;
    QString generalBoxShadow;
    double generalTitleFontSize = 20;
    QColor generalTitleFontColor;
    Qt::Alignment generalTitleTextAlign = Qt::AlignLeft;
    int generalTitleFontWeight = 400;
    bool showPrice = true;
    QColor priceColor;
    double priceFontSize = 16;
    int priceFontWeight = 400;
    Qt::Alignment priceTextAlign = Qt::AlignLeft;
    QColor priceBackgroundColor;
    double priceMargin = 5;
    double pricePadding = 5;
    double priceBorderRadius = 5;
    QColor priceBorderColor;
    QString priceBorderStyle;
    double priceBorderWidth = 1;
    QColor productBadgeColor;
    QColor serviceBadgeColor;
    QColor discountBadgeColor;
    double discountBadgeFontSize = 12;
    QColor infoBadgeBackground;
    QColor infoBadgeTextColor;
    bool enableHoverEffects = true;
    double hoverTransformY = -8;
    QString clickThroughActionLabel;
    QColor clickThroughActionColor;
    double clickThroughActionWidth = 100;
    double clickThroughActionHeight = 100;
    double clickThroughActionFontSize = 16;
    int clickThroughActionFontWeight = 400;
    Qt::Alignment clickThroughActionTextAlign = Qt::AlignLeft;
    QColor clickThroughActionBackgroundColor;
    QColor clickThroughActionBorderColor;
    double clickThroughActionBorderWidth = 0;
    double clickThroughActionBorderRadius = 4;
};

// The member of the map, or null when it is absent or JSON null.
const Json::Value *styleValue(const Json::Object &source, std::string_view key);

// The readers of the product card: the key's card default where a key is
// absent. A flag that is not a boolean, and a colour, weight, alignment, fit,
// border style, shadow or label that is not text, read as absent.
class ProductCardReaders {
public:
    // Absent or not a number: the fallback; a text keeps only its digits, "."
    // and "-" (12px is 12).
    static double _toDoubleValue(const Json::Value *value, double fallback = 0);
    // Absent or empty: the default text. Any text holding "transparent" is transparent.
    static QColor _parseColor(const Json::Value *value, const QString &defaultText);
    // 3, 6 or 8 hexadecimal digits, "#" anywhere ignored; else opaque black.
    static QColor _parseHexColor(const QString &text);
    static int _getFontWeight(const Json::Value *value, const QString &defaultText);
    static Qt::Alignment _getTextAlign(const Json::Value *value, const QString &defaultText);
    static BoxFit _getBoxFit(const Json::Value *value);
    // "none": no shadow; an unknown name: (0, 4), 0.10, 8.
    static std::optional<BoxShadow> _getBoxShadow(const QString &name);

    // Every key with its card default.
    static MarketPlaceStyle read(const Json::Object &source);
};

// The readers of the details page: absent weights, alignments and fits have
// no default text; colours are read from the lower-cased text form.
class MarketPlaceDetailsReaders {
public:
    static double _toDoubleValue(const Json::Value *value, double fallback = 0)
    {
        return ProductCardReaders::_toDoubleValue(value, fallback);
    }
    static QColor _parseColor(const Json::Value *value, const QString &defaultText);
    // "transparent", 6 digits made opaque, any other hexadecimal text as it
    // stands (fewer digits are transparent); else opaque black.
    static QColor _hexToColor(const QString &text);
    static int _getFontWeight(const Json::Value *value);
    static Qt::Alignment _getTextAlign(const Json::Value *value);
    static BoxFit _getBoxFitFromConfig(const Json::Value *value);
    // A solid line for "solid" in any case; no line for anything else.
    static bool _getBorderStyle(const QString &style);
    // The named preset; no shadow for any other name, "none" included.
    static std::optional<BoxShadow> _getBoxShadow(const QString &name);

    // Every key with its details default.
    static MarketPlaceStyle read(const Json::Object &configuration);
};

namespace MarketPlaceConfig {

// The card's style source: the first "service_configurations" entry whose
// "name" equals the item's "service_configuration" without regard to case
// (absent equal to absent); an empty map when none does.
Json::Object styleSource(const Json::Object &configuration, const Json::Object &item);

// The configuration the screens use: the first record, or an empty one.
Json::Object first(const Json::Array &records);

// The signed-in user's configuration records through the cache-first page
// read. An answer without records gives none; an answer that cannot be read
// prints "Config Fetch Error: " and gives the earlier records.
QCoro::Task<Json::Array> getConfig(Json::Array earlier);

} // namespace MarketPlaceConfig
