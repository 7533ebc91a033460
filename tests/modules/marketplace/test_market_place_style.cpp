// The style readers of the product card and of the details page side by
// side, the card's style source, and the configuration load.
#include "modules/marketplace/market_place_style.h"
#include "support/api_fixture.h"

namespace {

const QString fetchRoute = QStringLiteral("/api/fetchData");

// Builds a source with at most one key. The value is JSON text, so a string brings its own quotes.
// An empty QString leaves the key out, "null" stores a JSON null, and a quoted empty string stores
// an empty text: three cases the readers tell apart.
Json::Object withValue(const char *key, const QString &valueJson)
{
    Json::Object source;
    if (!valueJson.isEmpty())
        source[key] = parsed(valueJson);
    return source;
}

} // namespace

class TestMarketPlaceStyle : public QObject {
    Q_OBJECT
private slots:
    // Qt Test runs init() and cleanup() around each data row, so no row sees the requests or
    // stored values of the one before.
    void init() { QVERIFY(_api.setUp()); }
    void cleanup() { _api.tearDown(); }

    void colours_data();
    void colours();
    void weights_data();
    void weights();
    void fitsAndShadows_data();
    void fitsAndShadows();
    void numbers_data();
    void numbers();
    void valuesOfAnotherKindReadAsAbsent();
    void noRecordGivesEveryDefault();
    void styleSource_data();
    void styleSource();

    void configurationLoad_data();
    void configurationLoad();
    void failedLoadKeepsTheEarlierRecords();

private:
    ApiFixture _api;
};

void TestMarketPlaceStyle::colours_data()
{
    QTest::addColumn<QString>("value"); // JSON; empty: absent
    QTest::addColumn<QRgb>("card");
    QTest::addColumn<QRgb>("details");
    // The key is "general_background_color", default "#ffffff" on both.
    // Three digits on the details page: alpha 0, that is transparent.
    QTest::addRow("#abc") << R"("#abc")" << QRgb(0xFFAABBCC) << QRgb(0x00000ABC);
    // Eight digits are read with the alpha first: 80 is the alpha and ff0000 the red, with or
    // without a leading hash.
    QTest::addRow("80ff0000") << R"("80ff0000")" << QRgb(0x80FF0000) << QRgb(0x80FF0000);
    QTest::addRow("ff0000") << R"("ff0000")" << QRgb(0xFFFF0000) << QRgb(0xFFFF0000);
    // The word inside a longer text is enough for the card, which gives alpha 0. The details page
    // gives opaque black, as it does for a text it cannot read.
    QTest::addRow("semi-transparent") << R"("semi-transparent")" << QRgb(0x00000000) << QRgb(0xFF000000);
    QTest::addRow("TRANSPARENT") << R"("TRANSPARENT")" << QRgb(0x00000000) << QRgb(0x00000000);
    // An empty text counts as absent on the card, which falls back to white, but as unreadable on
    // the details page, which gives black.
    QTest::addRow("empty") << R"("")" << QRgb(0xFFFFFFFF) << QRgb(0xFF000000);
    // Colour names are not looked up. A present but unreadable text gives opaque black on both
    // sides, not the white default.
    QTest::addRow("red") << R"("red")" << QRgb(0xFF000000) << QRgb(0xFF000000);
    QTest::addRow("absent") << QString() << QRgb(0xFFFFFFFF) << QRgb(0xFFFFFFFF);
    QTest::addRow("null") << "null" << QRgb(0xFFFFFFFF) << QRgb(0xFFFFFFFF);
}

// Both readers get the same source. Comparing rgba() includes the alpha, without which transparent
// black and opaque black would pass for each other.
void TestMarketPlaceStyle::colours()
{
    QFETCH(QString, value);
    QFETCH(QRgb, card);
    QFETCH(QRgb, details);
    const Json::Object source = withValue("general_background_color", value);
    QCOMPARE(ProductCardReaders::read(source).generalBackgroundColor.rgba(), card);
    QCOMPARE(MarketPlaceDetailsReaders::read(source).generalBackgroundColor.rgba(), details);
}

void TestMarketPlaceStyle::weights_data()
{
    QTest::addColumn<QString>("value");
    QTest::addColumn<int>("card");
    QTest::addColumn<int>("details");
    // Digits without the leading w are not a weight. The card answers 400 here although its
    // default for an absent key is 700, so an unreadable text and a missing key take different
    // paths.
    QTest::addRow("700 as text") << R"("700")" << 400 << 400;
    QTest::addRow("W600") << R"("W600")" << 600 << 600;
    QTest::addRow("Bold") << R"("Bold")" << 700 << 700;
    QTest::addRow("normal") << R"("normal")" << 400 << 400;
    // The w form does not stretch to any number: w1000 falls back to 400, while W600 above is read
    // whatever the case of its letter.
    QTest::addRow("w1000") << R"("w1000")" << 400 << 400;
    QTest::addRow("absent") << QString() << 700 << 400;
}

void TestMarketPlaceStyle::weights()
{
    QFETCH(QString, value);
    QFETCH(int, card);
    QFETCH(int, details);
    const Json::Object source = withValue("general_title_font_weight", value);
    QCOMPARE(ProductCardReaders::read(source).generalTitleFontWeight, card);
    QCOMPARE(MarketPlaceDetailsReaders::read(source).generalTitleFontWeight, details);
}

void TestMarketPlaceStyle::fitsAndShadows_data()
{
    QTest::addColumn<QString>("fit");
    QTest::addColumn<int>("cardFit");
    QTest::addColumn<int>("detailsFit");
    // The card knows "none" as a fit of its own. The details page treats it like an unknown name
    // and falls back to contain.
    QTest::addRow("none") << R"("none")" << int(BoxFit::none) << int(BoxFit::contain);
    QTest::addRow("ScaleDown") << R"("ScaleDown")" << int(BoxFit::scaleDown) << int(BoxFit::scaleDown);
    QTest::addRow("cover") << R"("cover")" << int(BoxFit::cover) << int(BoxFit::cover);
    QTest::addRow("stretch") << R"("stretch")" << int(BoxFit::contain) << int(BoxFit::contain);
    QTest::addRow("absent") << QString() << int(BoxFit::contain) << int(BoxFit::contain);
}

void TestMarketPlaceStyle::fitsAndShadows()
{
    QFETCH(QString, fit);
    QFETCH(int, cardFit);
    QFETCH(int, detailsFit);
    const Json::Object source = withValue("image_fit", fit);
    QCOMPARE(int(ProductCardReaders::read(source).imageFit), cardFit);
    QCOMPARE(int(MarketPlaceDetailsReaders::read(source).imageFit), detailsFit);

    // Shadows: an unknown name and "none".
    QCOMPARE(ProductCardReaders::_getBoxShadow(QStringLiteral("huge")), BoxShadow({QPointF(0, 4), 0.10, 8}));
    // For a name it does not know the card still draws a small shadow, offset 4 downwards, where
    // the details page draws none.
    QCOMPARE(MarketPlaceDetailsReaders::_getBoxShadow(QStringLiteral("huge")), std::nullopt);
    QCOMPARE(ProductCardReaders::_getBoxShadow(QStringLiteral("None")), std::nullopt);
    QCOMPARE(MarketPlaceDetailsReaders::_getBoxShadow(QStringLiteral("none")), std::nullopt);
    // Names are matched without regard to case, so "2XL" finds its shadow as "None" and "SOLID"
    // find their meaning.
    QCOMPARE(MarketPlaceDetailsReaders::_getBoxShadow(QStringLiteral("2XL")), BoxShadow({QPointF(0, 8), 0.15, 12}));
    QVERIFY(MarketPlaceDetailsReaders::_getBorderStyle(QStringLiteral("SOLID")));
    QVERIFY(!MarketPlaceDetailsReaders::_getBorderStyle(QStringLiteral("dashed")));
}

// A text is read by its leading number and the unit is dropped without conversion: "1.5rem" gives
// 1.5, not a pixel size. Where no number leads, as in "ten", or the value is a flag, the default 5
// applies.
void TestMarketPlaceStyle::numbers_data()
{
    QTest::addColumn<QString>("value");
    QTest::addColumn<double>("read");
    QTest::addRow("12px") << R"("12px")" << 12.0;
    QTest::addRow("1.5rem") << R"("1.5rem")" << 1.5;
    QTest::addRow("10px") << R"("10px")" << 10.0;
    QTest::addRow("ten") << R"("ten")" << 5.0;
    QTest::addRow("number") << "7.25" << 7.25;
    QTest::addRow("flag") << "true" << 5.0;
    QTest::addRow("absent") << QString() << 5.0;
}

// One expected column serves both readers, because they must agree on numbers.
void TestMarketPlaceStyle::numbers()
{
    QFETCH(QString, value);
    QFETCH(double, read);
    const Json::Object source = withValue("price_margin", value);
    QCOMPARE(ProductCardReaders::read(source).priceMargin, read);
    QCOMPARE(MarketPlaceDetailsReaders::read(source).priceMargin, read);
}

// A value of the wrong JSON kind is not converted. The number 0 does not hide the image, the
// number 12 does not become a label, and the text "true" does not count as a flag.
void TestMarketPlaceStyle::valuesOfAnotherKindReadAsAbsent()
{
    const Json::Object source = parsed(R"({"show_image": 0, "show_price": "true", "general_box_shadow": 3,
        "click_through_action_label": 12, "price_border_style": false})")
                                    .get_object();
    for (const MarketPlaceStyle &style : {ProductCardReaders::read(source), MarketPlaceDetailsReaders::read(source)}) {
        QCOMPARE(style.showImage, true);
        QCOMPARE(style.generalBoxShadow, QStringLiteral("xl"));
        QCOMPARE(style.clickThroughActionLabel, QStringLiteral("Booking Now"));
        QCOMPARE(style.priceBorderStyle, QStringLiteral("solid"));
    }
    // Compared outside the loop because the defaults differ. The card's false also proves that the
    // text "true" was not taken as a flag.
    QCOMPARE(ProductCardReaders::read(source).showPrice, false);
    QCOMPARE(MarketPlaceDetailsReaders::read(source).showPrice, true);
}

void TestMarketPlaceStyle::noRecordGivesEveryDefault()
{
    // An empty list of records yields an empty object, which the calls below can read like any
    // other source.
    const Json::Object none = MarketPlaceConfig::first(Json::Array());
    QVERIFY(none.empty());
    // The card reaches its style through styleSource(), which must cope with a record that has no
    // entries, while the details page reads the record itself.
    const MarketPlaceStyle card = ProductCardReaders::read(MarketPlaceConfig::styleSource(none, Json::Object()));
    const MarketPlaceStyle details = MarketPlaceDetailsReaders::read(none);
    QCOMPARE(card.showImage, true);
    QCOMPARE(details.showImage, true);
    QCOMPARE(card.showPrice, false);
    QCOMPARE(details.showPrice, true);
    QCOMPARE(card.generalTitleFontWeight, 700);
    QCOMPARE(details.generalTitleFontWeight, 400);
    QCOMPARE(details.generalTitleFontSize, 20.0);
    QCOMPARE(details.imageHeight, 300.0);
    for (const MarketPlaceStyle &style : {card, details}) {
        QCOMPARE(style.clickThroughActionLabel, QStringLiteral("Booking Now"));
        QCOMPARE(style.clickThroughActionBackgroundColor.rgba(), QRgb(0xFFFFAE00));
        QCOMPARE(style.clickThroughActionColor.rgba(), QRgb(0xFFFFFFFF));
        // The alpha alone is compared, since the colour channels of a fully transparent colour
        // have no effect.
        QCOMPARE(style.clickThroughActionBorderColor.alpha(), 0);
        QCOMPARE(style.productBadgeColor.rgba(), QRgb(0xFF22C55E));
        QCOMPARE(style.generalBoxShadow, QStringLiteral("xl"));
    }
    QCOMPARE(card.clickThroughActionTextAlign, Qt::AlignHCenter);
    QCOMPARE(details.clickThroughActionTextAlign, Qt::AlignLeft);
    // Negative means upwards, as y grows downwards in Qt.
    QCOMPARE(card.hoverTransformY, -8.0);
}

void TestMarketPlaceStyle::styleSource_data()
{
    QTest::addColumn<QString>("item");
    QTest::addColumn<QString>("chosen"); // the entry's "label"; empty: none
    // The name is matched without regard to case, and the first match wins: "premium" is taken and
    // the later "PREMIUM" is not.
    QTest::addRow("Premium") << R"({"service_configuration": "Premium"})"
                             << "premium entry";
    // An item that names no configuration gets the entry that has no name, not the first entry of
    // the list. A null key counts the same.
    QTest::addRow("without the key") << R"({})"
                                     << "nameless entry";
    QTest::addRow("null key") << R"({"service_configuration": null})"
                              << "nameless entry";
    // An unknown name does not fall back to the nameless entry. The source comes back without a
    // label, which reads as an empty text.
    QTest::addRow("unknown") << R"({"service_configuration": "Gold"})" << QString();
}

void TestMarketPlaceStyle::styleSource()
{
    QFETCH(QString, item);
    QFETCH(QString, chosen);
    // The list starts with a text instead of an object, which has to be skipped without ending the
    // search. The wanted entries stand further down, so taking the first object would fail.
    const Json::Object configuration = parsed(R"({"service_configurations": [
        "not an entry",
        {"name": "Standard", "click_through_action_label": "standard entry"},
        {"name": "premium", "click_through_action_label": "premium entry"},
        {"click_through_action_label": "nameless entry"},
        {"name": "PREMIUM", "click_through_action_label": "second premium"}]})")
                                           .get_object();
    const Json::Object source = MarketPlaceConfig::styleSource(configuration, parsed(item).get_object());
    QCOMPARE(Json::text(source, "click_through_action_label"), chosen);
}

void TestMarketPlaceStyle::configurationLoad_data()
{
    QTest::addColumn<QString>("answer");
    QTest::addColumn<int>("records");
    QTest::addRow("page map") << R"({"data": [{"id": 1}, {"id": 2}], "current_page": 1, "last_page": 1})" << 2;
    // The answer may lack the page fields. An empty list is a valid result and not a failure.
    QTest::addRow("none") << R"({"data": []})" << 0;
}

void TestMarketPlaceStyle::configurationLoad()
{
    QFETCH(QString, answer);
    QFETCH(int, records);
    // The saved id becomes part of the storage key checked at the end, UserId42.
    run(CacheHelper::saveData(QStringLiteral("id"), 42));
    _api.server->script("POST", fetchRoute, ScriptedAnswer::jsonText(200, answer.toStdString()));
    // The earlier record 9 is passed in but must not survive a successful load: the result has 2
    // or 0 records, never 9's in addition.
    const Json::Array loaded = run(MarketPlaceConfig::getConfig(Json::Array{Json::Object{{"id", 9}}}));
    QCOMPARE(int(loaded.size()), records);
    const QList<RecordedRequest> sent = _api.server->requestsTo(fetchRoute);
    QCOMPARE(sent.size(), 1);
    // Compared as text, so the order of the fields and the empty lists are part of what is
    // checked.
    QCOMPARE(QString::fromUtf8(sent.first().body),
             QStringLiteral(
                 R"({"page":1,"model":"MarketPlaceConfiguration","filters":[],"sorting":[],"search":[],"period":[]})"));
    QCOMPARE(sent.first().header("Authorization"), QByteArray("Bearer tok"));
    // Kept under the user's key: a second load is served from the store.
    run(MarketPlaceConfig::getConfig(Json::Array()));
    // Still one request in total after two loads.
    QCOMPARE(_api.server->requestsTo(fetchRoute).size(), 1);
    QVERIFY(!_api.stored(QStringLiteral("MarketPlaceConfigUserId42P1")).is_null());
}

void TestMarketPlaceStyle::failedLoadKeepsTheEarlierRecords()
{
    // The status is 200, but the second record is a number. One bad record fails the whole load:
    // record 1 is not kept on its own, and the caller gets its earlier records back unchanged.
    _api.server->script("POST", fetchRoute, ScriptedAnswer::jsonText(200, R"({"data": [{"id": 1}, 7]})"));
    const Json::Array earlier{Json::Object{{"id", 9}}};
    QCOMPARE(run(MarketPlaceConfig::getConfig(earlier)), earlier);
}

// The test class with Q_OBJECT is defined in this .cpp, so the moc output has to be included after
// it; without it the meta object would be undefined at link time.
QTEST_MAIN(TestMarketPlaceStyle)
#include "test_market_place_style.moc"
