/*
 * Turns JSON style maps into MarketPlaceStyle values and fetches the configuration records that
 * hold such maps. Two readers share the name tables at the top but differ in strictness:
 * ProductCardReaders accepts only text for colours, weights, alignments and fits, while
 * MarketPlaceDetailsReaders first turns any value present into text. Both look keys up through
 * styleValue, which treats a null like a missing key, so a fallback covers both cases. In
 * MarketPlaceConfig, getConfig fetches the records, first takes the leading one, and styleSource
 * picks the entry that an item names.
 */
#include "modules/marketplace/market_place_style.h"

#include "Api/crud_api.h"
#include "shared/local/cache_helper.h"

#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcMarketPlaceStyle, "orvane.marketplace.style")

namespace {

// What both hex parsers return for text they cannot read.
const QColor opaqueBlack = QColor::fromRgba(0xFF000000);

// A text member as it stands; absent for any other kind.
std::optional<QString> textOf(const Json::Value *value)
{
    if (!value || !value->is_string())
        return std::nullopt;
    return Json::toQString(value->get_string());
}

QString textOr(const Json::Object &source, std::string_view key, const QString &fallback)
{
    // A number or a flag under the key gives the fallback, just as a missing key does; an empty
    // text is still text and is kept.
    return textOf(styleValue(source, key)).value_or(fallback);
}

bool flagOr(const Json::Object &source, std::string_view key, bool fallback)
{
    const Json::Value *value = styleValue(source, key);
    // Only a real JSON boolean counts: the text "true" or the number 1 gives the fallback.
    return value && value->is_bool() ? value->get_bool() : fallback;
}

// The text form the details page reads of a colour, weight, alignment or fit.
std::optional<QString> textForm(const Json::Value *value)
{
    if (!value)
        return std::nullopt;
    if (value->is_string())
        return Json::toQString(value->get_string());
    // Numbers and other kinds go on as their text form, so the parsers behind this need to handle
    // text alone.
    return QString::fromStdString(Json::mapText(*value));
}

bool isHex(QStringView text)
{
    // Without this check the loop would pass an empty text as hex, and a colour without digits
    // would be parsed as a number.
    if (text.isEmpty())
        return false;
    for (const QChar c : text) {
        if (!c.isDigit() && !(c >= u'a' && c <= u'f') && !(c >= u'A' && c <= u'F'))
            return false;
    }
    return true;
}

int weightOf(const QString &name)
{
    const QString lower = name.toLower();
    if (lower == u"bold")
        return 700;
    // Takes "w100" to "w900": in "w600" the second character gives 6 and so 600. digitValue is -1
    // for a letter, and "w000" gives 0, so the range check sends both on to 400.
    if (lower.size() == 4 && lower.startsWith(u'w') && lower.endsWith(u"00")) {
        const int hundreds = lower.at(1).digitValue();
        if (hundreds >= 1 && hundreds <= 9)
            return hundreds * 100;
    }
    return 400; // "normal" and anything else
}

Qt::Alignment alignmentOf(const QString &name)
{
    // The result holds a horizontal flag only; a caller that wants vertical placement has to add
    // its own. Unknown and empty names end at left.
    const QString lower = name.toLower();
    if (lower == u"right")
        return Qt::AlignRight;
    if (lower == u"center")
        return Qt::AlignHCenter;
    if (lower == u"justify")
        return Qt::AlignJustify;
    return Qt::AlignLeft;
}

std::optional<BoxFit> namedFit(const QString &name)
{
    // An unknown name gives no fit instead of a default, because the two readers treat the outcome
    // differently: both fall back to contain, but the details page also turns down "none".
    const QString lower = name.toLower();
    if (lower == u"fill")
        return BoxFit::fill;
    if (lower == u"cover")
        return BoxFit::cover;
    if (lower == u"contain")
        return BoxFit::contain;
    if (lower == u"fitwidth")
        return BoxFit::fitWidth;
    if (lower == u"fitheight")
        return BoxFit::fitHeight;
    if (lower == u"scaledown")
        return BoxFit::scaleDown;
    if (lower == u"none")
        return BoxFit::none;
    return std::nullopt;
}

std::optional<BoxShadow> presetShadow(const QString &name)
{
    // "none" and an unknown name both give no shadow here, so a caller that must tell them apart
    // has to test for "none" beforehand.
    const QString lower = name.toLower();
    if (lower == u"sm")
        return BoxShadow{QPointF(0, 1), 0.05, 2};
    if (lower == u"md")
        return BoxShadow{QPointF(0, 2), 0.10, 4};
    if (lower == u"lg")
        return BoxShadow{QPointF(0, 4), 0.10, 6};
    if (lower == u"xl")
        return BoxShadow{QPointF(0, 6), 0.10, 8};
    if (lower == u"2xl")
        return BoxShadow{QPointF(0, 8), 0.15, 12};
    return std::nullopt;
}

} // namespace

const Json::Value *styleValue(const Json::Object &source, std::string_view key)
{
    // The pointer leads into the source object, so it holds only as long as that object lives and
    // is not changed.
    const Json::Value *value = source.if_contains(key);
    return value && !value->is_null() ? value : nullptr;
}

// ---- the card's readers ----

double ProductCardReaders::_toDoubleValue(const Json::Value *value, double fallback)
{
    if (!value)
        return fallback;
    if (value->is_number())
        return value->to_number<double>();
    if (!value->is_string())
        return fallback;
    QString kept;
    for (const QChar c : Json::toQString(value->get_string())) {
        if (c.isDigit() || c == u'.' || c == u'-')
            kept.append(c);
    }
    bool ok = false;
    const double number = kept.toDouble(&ok);
    return ok ? number : fallback;
}

QColor ProductCardReaders::_parseColor(const Json::Value *value, const QString &defaultText)
{
    // Missing, non-text and empty values all take the default, which then runs through the same
    // parsing as a configured colour.
    QString text = textOf(value).value_or(QString());
    if (text.isEmpty())
        text = defaultText;
    // Tested before the hex parsing, which would turn the word into black. It may stand anywhere
    // in the text and in any case.
    if (text.toLower().contains(u"transparent"))
        return Qt::transparent;
    return _parseHexColor(text);
}

QColor ProductCardReaders::_parseHexColor(const QString &text)
{
    QString digits = text;
    digits.remove(u'#');
    // The three-digit shorthand doubles each digit: "#abc" becomes "aabbcc". This has to come
    // before the six-digit step, which then adds the alpha and makes it "FFaabbcc".
    if (digits.size() == 3) {
        QString widened;
        for (const QChar c : digits)
            widened.append(c).append(c);
        digits = widened;
    }
    // Alpha stands in front, in the order AARRGGBB, so six digits become an opaque colour.
    if (digits.size() == 6)
        digits.prepend(QStringLiteral("FF"));
    // A wrong length gives black without a log line: "blue" has four characters and ends here.
    // "red" is widened to "rreedd", gets its alpha, and is caught and logged by the hex check
    // below.
    if (digits.size() != 8)
        return opaqueBlack;
    if (!isHex(digits)) {
        qCWarning(lcMarketPlaceStyle).noquote()
            << QStringLiteral("Error parsing color: ") + text + QStringLiteral(", using default");
        return opaqueBlack;
    }
    // fromRgba keeps the alpha byte, which QColor's constructor from a QRgb would ignore. Eight
    // checked hex digits fit 32 bits, so the conversion needs no ok flag.
    return QColor::fromRgba(QRgb(digits.toUInt(nullptr, 16)));
}

int ProductCardReaders::_getFontWeight(const Json::Value *value, const QString &defaultText)
{
    // The default stands in only for a value that is missing or not text. A name that is present
    // but unknown gives 400, even where the default is "bold".
    return weightOf(textOf(value).value_or(defaultText));
}

Qt::Alignment ProductCardReaders::_getTextAlign(const Json::Value *value, const QString &defaultText)
{
    // As with the weight, an unknown name does not bring back the default: it aligns left, even
    // for the action label, whose default is "center".
    return alignmentOf(textOf(value).value_or(defaultText));
}

BoxFit ProductCardReaders::_getBoxFit(const Json::Value *value)
{
    // "none" stays a valid fit here, unlike on the details page; contain covers missing and
    // unknown names.
    return namedFit(textOf(value).value_or(QStringLiteral("contain"))).value_or(BoxFit::contain);
}

std::optional<BoxShadow> ProductCardReaders::_getBoxShadow(const QString &name)
{
    // This has to come first: presetShadow gives nothing for "none" as well, and the default below
    // would then put a shadow where none was asked for.
    if (name.toLower() == u"none")
        return std::nullopt;
    return presetShadow(name).value_or(BoxShadow{QPointF(0, 4), 0.10, 8});
}

MarketPlaceStyle ProductCardReaders::read(const Json::Object &source)
{
    // These helpers tie a key to its fallback, so each line below states both. They hold the
    // source by reference and must not outlive this call.
    const auto number = [&source](std::string_view key, double fallback) {
        return _toDoubleValue(styleValue(source, key), fallback);
    };
    const auto colour = [&source](std::string_view key, const char *fallback) {
        return _parseColor(styleValue(source, key), QString::fromLatin1(fallback));
    };
    const auto weight = [&source](std::string_view key, const char *fallback) {
        return _getFontWeight(styleValue(source, key), QString::fromLatin1(fallback));
    };
    const auto align = [&source](std::string_view key, const char *fallback) {
        return _getTextAlign(styleValue(source, key), QString::fromLatin1(fallback));
    };
    const auto text = [&source](std::string_view key, const char *fallback) {
        return textOr(source, key, QString::fromLatin1(fallback));
    };

    // imageWidth, imageHeight and generalTitleTextAlign are not read for the card and keep the
    // values MarketPlaceStyle starts with.
    MarketPlaceStyle style;
    style.showImage = flagOr(source, "show_image", true);
    style.imageFit = _getBoxFit(styleValue(source, "image_fit"));
    style.imageBorderRadius = number("image_border_radius", 5);
    style.imageBorderColor = colour("image_border_color", "#cccccc");
    style.imageBorderStyle = text("image_border_style", "solid");
    style.imageBorderWidth = number("image_border_width", 0);
    style.generalMargin = number("general_margin", 8);
    style.generalPadding = number("general_padding", 8);
    style.generalBorderRadius = number("general_border_radius", 5);
    style.generalBorderColor = colour("general_border_color", "#cccccc");
    style.generalBorderStyle = text("general_border_style", "solid");
    style.generalBorderWidth = number("general_border_width", 0);
    style.generalBackgroundColor = colour("general_background_color", "#ffffff");
    style.generalBoxShadow = text("general_box_shadow", "xl");
    // Fixed for the card: "general_title_font_size" has an effect only in the details page's
    // reader.
    style.generalTitleFontSize = 14;
    style.generalTitleFontColor = colour("general_title_font_color", "#000000");
    style.generalTitleFontWeight = weight("general_title_font_weight", "bold");
    // Without the key the card leaves the price off, whereas the details page shows it.
    style.showPrice = flagOr(source, "show_price", false);
    style.priceColor = colour("price_color", "#000000");
    style.priceFontSize = number("price_font_size", 16);
    style.priceFontWeight = weight("price_font_weight", "normal");
    style.priceTextAlign = align("price_text_align", "left");
    style.priceBackgroundColor = colour("price_background_color", "#ffffff");
    style.priceMargin = number("price_margin", 5);
    style.pricePadding = number("price_padding", 5);
    style.priceBorderRadius = number("price_border_radius", 5);
    style.priceBorderColor = colour("price_border_color", "#cccccc");
    style.priceBorderStyle = text("price_border_style", "solid");
    style.priceBorderWidth = number("price_border_width", 1);
    style.productBadgeColor = colour("product_badge_color", "#22c55e");
    style.serviceBadgeColor = colour("service_badge_color", "#3b82f6");
    style.discountBadgeColor = colour("discount_badge_color", "#ef4444");
    style.discountBadgeFontSize = number("discount_badge_font_size", 12);
    style.infoBadgeBackground = colour("info_badge_background", "#f3f4f6");
    style.infoBadgeTextColor = colour("info_badge_text_color", "#374151");
    style.enableHoverEffects = flagOr(source, "enable_hover_effects", true);
    style.hoverTransformY = number("hover_transform_y", -8);
    style.clickThroughActionLabel = text("click_through_action_label", "Booking Now");
    style.clickThroughActionColor = colour("click_through_action_color", "#FFFFFFFF");
    style.clickThroughActionWidth = number("click_through_action_width", 100);
    style.clickThroughActionHeight = number("click_through_action_height", 100);
    style.clickThroughActionFontSize = number("click_through_action_font_size", 16);
    style.clickThroughActionFontWeight = weight("click_through_action_font_weight", "normal");
    style.clickThroughActionTextAlign = align("click_through_action_text_align", "center");
    style.clickThroughActionBackgroundColor = colour("click_through_action_background_color", "#ffae00");
    style.clickThroughActionBorderColor = colour("click_through_action_border_color", "transparent");
    style.clickThroughActionBorderWidth = number("click_through_action_border_width", 0);
    style.clickThroughActionBorderRadius = number("click_through_action_border_radius", 4);
    return style;
}

// ---- the details page's readers ----

QColor MarketPlaceDetailsReaders::_parseColor(const Json::Value *value, const QString &defaultText)
{
    // Lowering the text here lets _hexToColor compare "transparent" directly. The default replaces
    // only a missing value; an empty text is passed on and ends as black.
    return _hexToColor(textForm(value).value_or(defaultText).toLower());
}

QColor MarketPlaceDetailsReaders::_hexToColor(const QString &text)
{
    if (text == u"transparent")
        return Qt::transparent;
    QString digits = text;
    digits.remove(u'#');
    // "#ffae00" becomes "ffffae00", again with the alpha in front.
    if (digits.size() == 6)
        digits.prepend(QStringLiteral("ff"));
    // Beyond 16 digits the value no longer fits; beyond 8 only the low 32 bits count.
    if (!isHex(digits) || digits.size() > 16)
        return opaqueBlack;
    // The digit limit above keeps toULongLong from overflowing. Nine digits such as "1ff22c55e"
    // lose their leading 1 to the mask and give ff22c55e.
    return QColor::fromRgba(QRgb(digits.toULongLong(nullptr, 16) & 0xFFFFFFFFu));
}

int MarketPlaceDetailsReaders::_getFontWeight(const Json::Value *value)
{
    // There is no default to pass in: a missing value becomes an empty text and so 400. A title
    // without a configured weight is therefore bold on the card but normal on the details page.
    return weightOf(textForm(value).value_or(QString()));
}

Qt::Alignment MarketPlaceDetailsReaders::_getTextAlign(const Json::Value *value)
{
    // A missing alignment means left for every text of the page, including the action label that
    // the card centres.
    return alignmentOf(textForm(value).value_or(QString()));
}

BoxFit MarketPlaceDetailsReaders::_getBoxFitFromConfig(const Json::Value *value)
{
    const std::optional<BoxFit> fit = namedFit(textForm(value).value_or(QString()));
    // "none" is recognised by the table but replaced by contain, the same as an unknown name.
    return fit && *fit != BoxFit::none ? *fit : BoxFit::contain;
}

bool MarketPlaceDetailsReaders::_getBorderStyle(const QString &style)
{
    // Answers yes for "solid" in any case; "dashed", "dotted" and "none" all give no.
    return style.toLower() == u"solid";
}

std::optional<BoxShadow> MarketPlaceDetailsReaders::_getBoxShadow(const QString &name)
{
    // An unknown name gives no shadow here, where the card's reader would fall back to a default
    // one.
    return presetShadow(name);
}

MarketPlaceStyle MarketPlaceDetailsReaders::read(const Json::Object &configuration)
{
    const Json::Object &source = configuration;
    // The number and colour helpers take a fallback as on the card; weight and align take the key
    // alone, since their readers know no configurable default.
    const auto number = [&source](std::string_view key, double fallback) {
        return _toDoubleValue(styleValue(source, key), fallback);
    };
    const auto colour = [&source](std::string_view key, const char *fallback) {
        return _parseColor(styleValue(source, key), QString::fromLatin1(fallback));
    };
    const auto weight = [&source](std::string_view key) { return _getFontWeight(styleValue(source, key)); };
    const auto align = [&source](std::string_view key) { return _getTextAlign(styleValue(source, key)); };
    const auto text = [&source](std::string_view key, const char *fallback) {
        return textOr(source, key, QString::fromLatin1(fallback));
    };

    // generalMargin, enableHoverEffects and hoverTransformY are not read for the details page and
    // keep the values MarketPlaceStyle starts with.
    MarketPlaceStyle style;
    style.showImage = flagOr(source, "show_image", true);
    style.imageFit = _getBoxFitFromConfig(styleValue(source, "image_fit"));
    // The picture's size is read only for this page, the card's reader leaves it alone.
    style.imageWidth = number("image_width", 100);
    style.imageHeight = number("image_height", 300);
    style.imageBorderRadius = number("image_border_radius", 5);
    style.imageBorderColor = colour("image_border_color", "#cccccc");
    style.imageBorderStyle = text("image_border_style", "solid");
    style.imageBorderWidth = number("image_border_width", 0);
    style.generalPadding = number("general_padding", 8);
    style.generalBorderRadius = number("general_border_radius", 5);
    style.generalBorderColor = colour("general_border_color", "#cccccc");
    style.generalBorderStyle = text("general_border_style", "solid");
    style.generalBorderWidth = number("general_border_width", 0);
    style.generalBackgroundColor = colour("general_background_color", "#ffffff");
    style.generalBoxShadow = text("general_box_shadow", "xl");
    style.generalTitleFontSize = number("general_title_font_size", 20);
    style.generalTitleFontColor = colour("general_title_font_color", "#000000");
    style.generalTitleTextAlign = align("general_title_text_align");
    style.generalTitleFontWeight = weight("general_title_font_weight");
    style.showPrice = flagOr(source, "show_price", true);
    style.priceColor = colour("price_color", "#000000");
    style.priceFontSize = number("price_font_size", 16);
    style.priceFontWeight = weight("price_font_weight");
    style.priceTextAlign = align("price_text_align");
    style.priceBackgroundColor = colour("price_background_color", "#ffffff");
    style.priceMargin = number("price_margin", 5);
    style.pricePadding = number("price_padding", 5);
    style.priceBorderRadius = number("price_border_radius", 5);
    style.priceBorderColor = colour("price_border_color", "#cccccc");
    style.priceBorderStyle = text("price_border_style", "solid");
    style.priceBorderWidth = number("price_border_width", 1);
    style.productBadgeColor = colour("product_badge_color", "#22c55e");
    style.serviceBadgeColor = colour("service_badge_color", "#3b82f6");
    style.discountBadgeColor = colour("discount_badge_color", "#ef4444");
    style.discountBadgeFontSize = number("discount_badge_font_size", 12);
    style.infoBadgeBackground = colour("info_badge_background", "#f3f4f6");
    style.infoBadgeTextColor = colour("info_badge_text_color", "#374151");
    style.clickThroughActionLabel = text("click_through_action_label", "Booking Now");
    style.clickThroughActionColor = colour("click_through_action_color", "#FFFFFFFF");
    style.clickThroughActionWidth = number("click_through_action_width", 100);
    style.clickThroughActionHeight = number("click_through_action_height", 100);
    style.clickThroughActionFontSize = number("click_through_action_font_size", 16);
    style.clickThroughActionFontWeight = weight("click_through_action_font_weight");
    style.clickThroughActionTextAlign = align("click_through_action_text_align");
    style.clickThroughActionBackgroundColor = colour("click_through_action_background_color", "#ffae00");
    style.clickThroughActionBorderColor = colour("click_through_action_border_color", "transparent");
    style.clickThroughActionBorderWidth = number("click_through_action_border_width", 0);
    style.clickThroughActionBorderRadius = number("click_through_action_border_radius", 4);
    return style;
}

// ---- the configuration record ----

namespace MarketPlaceConfig {

Json::Object styleSource(const Json::Object &configuration, const Json::Object &item)
{
    const auto lowered = [](const Json::Value *value) -> std::optional<QString> {
        if (!value)
            return std::nullopt;
        // The dereference holds because textForm gives nothing only for a null pointer, which the
        // check above has ruled out.
        return textForm(value)->toLower();
    };
    const std::optional<QString> wanted = lowered(styleValue(item, "service_configuration"));
    const Json::Array *entries = Json::array(configuration, "service_configurations");
    // Without a list the result is an empty object, from which both readers build a style made
    // wholly of their fallbacks.
    if (!entries)
        return {};
    for (const Json::Value &entry : *entries) {
        // Names match in any case, so "Spa" finds "SPA", and the first of several equal names
        // wins. Two absent names also compare equal: an item that names no configuration takes the
        // first entry without a name, if there is one.
        if (entry.is_object() && lowered(styleValue(entry.get_object(), "name")) == wanted)
            return entry.get_object();
    }
    return {};
}

Json::Object first(const Json::Array &records)
{
    // front() on an empty array is undefined, so emptiness is tested first. A leading record that
    // is not a map gives an empty object; later records are not tried.
    if (!records.empty() && records.front().is_object())
        return records.front().get_object();
    return {};
}

// The earlier records are taken by value so that they live in the coroutine's own frame; a
// reference could dangle once the caller moves on during the co_await.
QCoro::Task<Json::Array> getConfig(Json::Array earlier)
{
    // The user's id is part of the key, so different users get different keys. The closing "P1"
    // goes with the page number 1 in the query and has to change along with it.
    const QString key = QStringLiteral("MarketPlaceConfigUserId") +
                        QString::fromStdString(Json::mapText(CacheHelper::getData(QStringLiteral("id")))) +
                        QStringLiteral("P1");
    const Json::Object query{{"page", 1},
                             {"model", "MarketPlaceConfiguration"},
                             {"filters", Json::Array()},
                             {"sorting", Json::Array()},
                             {"search", Json::Array()},
                             {"period", Json::Array()}};
    const Json::Value stored = CacheHelper::getData(QStringLiteral("token"));
    // A stored token that is missing or not text becomes an empty one, and the request is still
    // sent.
    const QString token = stored.is_string() ? Json::toQString(stored.get_string()) : QString();
    const Json::Object answer = co_await CrudApi::getData(key, query, token);

    const Json::Value *data = answer.if_contains("data");
    const Json::Array *records = nullptr;
    // Two shapes are accepted: a page map with the list inside, {"data": {"data": [...]}}, and the
    // bare list, {"data": [...]}. The records pointer leads into the answer, which has to stay
    // alive until the return.
    if (const Json::Object *page = data ? data->if_object() : nullptr)
        records = Json::array(*page, "data");
    else if (data)
        records = data->if_array();
    // An answer of neither shape gives an empty list, not the earlier records; those come back
    // only for a malformed record below.
    if (!records)
        co_return Json::Array();
    // The list is taken whole or not at all: with two good records and one that is not a map, the
    // caller gets the earlier list back instead of the two.
    for (const Json::Value &record : *records) {
        if (!record.is_object()) {
            qCWarning(lcMarketPlaceStyle).noquote()
                << QStringLiteral("Config Fetch Error: a configuration record is not a map: ") +
                       QString::fromStdString(Json::mapText(record));
            co_return earlier;
        }
    }
    // Copies the list out, since the answer it lies in ends with this coroutine.
    co_return *records;
}

} // namespace MarketPlaceConfig
