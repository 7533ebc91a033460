// The product's own icons and pictures, read from the resources.
#include "shared/components/side_menu_entries.h"

#include <QFile>
#include <QImage>
#include <QPainter>
#include <QSvgRenderer>
#include <QTest>

namespace {

// A bundled picture draws: an SVG parses with a size, a raster decodes.
QString loadFailure(const QString &asset)
{
    // The ":/" prefix selects Qt's resource system, so a file that lies in the source tree but is
    // not listed as a resource still fails here.
    const QString path = QStringLiteral(":/") + asset;
    if (!QFile::exists(path))
        return QStringLiteral("not bundled");
    if (asset.endsWith(QLatin1String(".svg"))) {
        QSvgRenderer renderer(path);
        // A document can parse and still have no extent, so an empty default size counts as a
        // failure as well.
        if (!renderer.isValid() || renderer.defaultSize().isEmpty())
            return QStringLiteral("not a valid SVG");
        // The canvas starts fully transparent, so a pixel with alpha above 0 must come from the
        // SVG. This catches files that parse but paint nothing, and one such pixel is enough to
        // pass.
        QImage drawn(24, 24, QImage::Format_ARGB32_Premultiplied);
        drawn.fill(Qt::transparent);
        QPainter painter(&drawn);
        renderer.render(&painter);
        painter.end();
        for (int y = 0; y < drawn.height(); ++y)
            for (int x = 0; x < drawn.width(); ++x)
                if (qAlpha(drawn.pixel(x, y)) > 0)
                    return {};
        return QStringLiteral("draws nothing");
    }
    const QImage image(path);
    // An empty string stands for success. Callers test it with isEmpty() and otherwise print the
    // text as the reason.
    return image.isNull() ? QStringLiteral("does not decode") : QString();
}

// Facts for a staff menu with as much switched on as these fields allow: the administration flag,
// each permission name the menu knows and one delivery type. Permissions come from
// sideMenuPermissionCodes(), so a new one is granted here without an edit.
SideMenuFacts everyStaffEntry()
{
    SideMenuFacts facts;
    facts.isAdministration = true;
    for (const auto &[name, code] : sideMenuPermissionCodes())
        facts.permissions.insert(name, true);
    facts.deliveryTypes = {{QStringLiteral("parcel"), QStringLiteral("Parcels")}};
    facts.hasDeliveryTypes = true;
    return facts;
}

// Starts from the staff facts, so the permissions and the delivery type carry over, then swaps the
// role flags and turns on the invoices and the market place.
SideMenuFacts everyCustomerEntry()
{
    SideMenuFacts facts = everyStaffEntry();
    facts.isAdministration = false;
    facts.isCustomer = true;
    facts.invoices = true;
    facts.marketPlace = true;
    return facts;
}

} // namespace

// Two data-driven tests share loadFailure(): one walks a fixed list of assets, the other takes its
// icons from the menus that buildSideMenu() returns. Qt Test calls the function with the _data
// suffix first and then runs the test once per row.
class TestBundledPictures : public QObject {
    Q_OBJECT
private slots:
    void pictureLoads_data()
    {
        QTest::addColumn<QString>("asset");
        const QStringList icons{
            "Leave-icons/annual_leave.svg",
            "Leave-icons/business.svg",
            "Leave-icons/emergency_leave.svg",
            "Leave-icons/parental_leave.svg",
            "Leave-icons/public_holiday.svg",
            "Leave-icons/sick_day.svg",
            "Leave-icons/training_workshop.svg",
            "Leave-icons/unpaid_leave.svg",
            "Marketplace.png",
            "delivery-control.svg",
            "notification-off-svgrepo-com.svg",
            "duotone-icons/code/settings-4.svg",
            "duotone-icons/communication/chat-5.svg",
            "duotone-icons/communication/chat-smile.svg",
            "duotone-icons/communication/clipboard-check.svg",
            "duotone-icons/communication/clipboard-list.svg",
            "duotone-icons/devices/camera.svg",
            "duotone-icons/devices/video-camera.svg",
            "duotone-icons/files/upload.svg",
            "duotone-icons/files/user-folder.svg",
            "duotone-icons/general/star.svg",
            "duotone-icons/general/user.svg",
            "duotone-icons/home/home.svg",
            "duotone-icons/home/picture.svg",
            "duotone-icons/media/movie-lane-2.svg",
            "duotone-icons/navigation/plus.svg",
            "duotone-icons/shopping/cart-2.svg",
            "duotone-icons/shopping/price-1.svg",
            "duotone-icons/shopping/wallet.svg",
            "employees_teams/availability_request.svg",
            "employees_teams/employees.svg",
            "employees_teams/teams.svg",
            "employees_teams/timesheets.svg",
            "fax/fax.png",
            "fax/fail.png",
            "fax/in_progress.png",
            "fax/notification-2.png",
            "fax/send.png",
            "fax/success.png",
        };
        // The relative path doubles as the row name, so a failing row can be run alone by that
        // name.
        for (const QString &icon : icons)
            QTest::newRow(qPrintable(icon)) << QString(QStringLiteral("assets/icons/") + icon);
        for (const char *image : {"care1.png", "home/1.jpeg", "home/2.jpg", "home/3.jpg"})
            QTest::newRow(image) << QString(QStringLiteral("assets/images/") + QLatin1String(image));
    }

    void pictureLoads()
    {
        QFETCH(QString, asset);
        const QString failure = loadFailure(asset);
        QVERIFY2(failure.isEmpty(), qPrintable(asset + QStringLiteral(": ") + failure));
        // Pictures stay small: the bundle is part of every start.
        QVERIFY(QFile(QStringLiteral(":/") + asset).size() < 64 * 1024);
    }

    // The rows come from the built menus, so an icon added to an entry that these facts show is
    // tested without touching a list here.
    void everySideMenuIconLoads_data()
    {
        QTest::addColumn<QString>("asset");
        QStringList seen;
        for (const SideMenuFacts &facts : {everyStaffEntry(), everyCustomerEntry()}) {
            for (const SideMenuSection &section : buildSideMenu(facts)) {
                for (const SideMenuEntry &entry : section.entries) {
                    // Entries may share an icon. It gets one row, named after the first route that
                    // uses it, and the staff menu is walked before the customer menu.
                    if (seen.contains(entry.icon))
                        continue;
                    seen.append(entry.icon);
                    QTest::newRow(qPrintable(entry.route)) << entry.icon;
                }
            }
        }
    }

    // Checks that the icon loads, without the size limit that pictureLoads() adds.
    void everySideMenuIconLoads()
    {
        QFETCH(QString, asset);
        const QString failure = loadFailure(asset);
        QVERIFY2(failure.isEmpty(), qPrintable(asset + QStringLiteral(": ") + failure));
    }
};

// The class is declared in a .cpp file, so the .moc include that follows is needed for its
// Q_OBJECT code to be compiled.
QTEST_MAIN(TestBundledPictures)
#include "test_bundled_pictures.moc"
