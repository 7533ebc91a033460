/*
 * Builds a portal user's ticket list, with and without tickets, and the new-ticket form with two
 * pictures or with its attachment sheet open. The lists depend on the stored user id, which is
 * swapped before the screen is made and put back when the app is destroyed. The picture form draws
 * its own image files into a temporary folder and hands them over through a fake file picker.
 */
#include "customer_tickets_gallery.h"

#include "modules/customer_portal/customer_ticket_create_screen.h"
#include "modules/customer_portal/customer_ticket_view_screen.h"
#include "platform/my_app.h"
#include "platform/text_editing_controller.h"
#include "shared/local/cache_helper.h"
#include "shown_over_home.h"
#include "support/picker_fakes.h"

#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QTemporaryDir>

namespace {

// Created on first use and removed with its files when the program ends, so the pictures stay
// readable for as long as a form may show them.
const QTemporaryDir &pictureFolder()
{
    static const QTemporaryDir folder;
    return folder;
}

// Writes a 640 by 480 PNG with a gradient running from the top left to the bottom right corner and
// returns its path. A second call with the same name overwrites the file.
QString pictureFile(const QString &name, QColor from, QColor to)
{
    const QString path = pictureFolder().filePath(name);
    QImage image(640, 480, QImage::Format_RGB32);
    QPainter painter(&image);
    QLinearGradient background(0, 0, 640, 480);
    background.setColorAt(0, from);
    background.setColorAt(1, to);
    painter.fillRect(image.rect(), background);
    // Painting has to be finished before the image is saved.
    painter.end();
    image.save(path, "PNG");
    return path;
}

// The stored user id, put back once the screenshot is gone.
void storeUserId(QObject *until, Json::Value id)
{
    const QString key = QStringLiteral("id");
    const Json::Value before = CacheHelper::getData(key);
    // Waits for the write, so that a screen built right afterwards finds the new id.
    QCoro::waitFor(CacheHelper::saveData(key, std::move(id)));
    QObject::connect(until, &QObject::destroyed, [key, before] {
        // A null value means there was nothing to put back, so the key is removed instead of being
        // stored as null.
        if (before.is_null())
            CacheHelper::removeData(key);
        else
            CacheHelper::saveData(key, before);
    });
}

std::unique_ptr<QWidget> listOf(ScreenshotContext &context, Json::Value userId)
{
    // Exists before the app, since the id must be stored first; the app then becomes its parent,
    // and its destruction restores the old id.
    auto *restore = new QObject;
    storeUserId(restore, std::move(userId));
    std::unique_ptr<MyApp> app = signedInOverHome(context, [] { return new CustomerTicketViewScreen; });
    restore->setParent(app.get());
    return app;
}

std::unique_ptr<MyApp> form(ScreenshotContext &context, CustomerTicketCreateScreen **made)
{
    auto *screen = new CustomerTicketCreateScreen([] {});
    *made = screen;
    return shownOverHome(context, screen);
}

} // namespace

std::unique_ptr<QWidget> customerTicketList(ScreenshotContext &context)
{
    // The demo's portal user, "harbor".
    return listOf(context, Json::Value(3));
}

std::unique_ptr<QWidget> customerTicketListEmpty(ScreenshotContext &context)
{
    return listOf(context, Json::Value(999));
}

std::unique_ptr<QWidget> customerTicketFormImages(ScreenshotContext &context)
{
    CustomerTicketCreateScreen *screen = nullptr;
    std::unique_ptr<MyApp> app = form(context, &screen);
    screen->subjectController()->setText(QStringLiteral("Chair-side screen flickers"));
    screen->contentController()->setText(QStringLiteral("Since this morning the screen in room 2 flickers."));
    // Has to outlive the picking: waitFor blocks until _pickImages is done, while the picker is
    // still in scope.
    RecordingFilePicker picker;
    picker.answer = QStringList{pictureFile(QStringLiteral("screen.png"), QColor(0x67, 0x58, 0xEA), Qt::white),
                                pictureFile(QStringLiteral("cable.png"), QColor(0xF0, 0xB2, 0x61), Qt::black)};
    QCoro::waitFor(screen->_pickImages());
    return app;
}

std::unique_ptr<QWidget> customerTicketFormSheet(ScreenshotContext &context)
{
    CustomerTicketCreateScreen *screen = nullptr;
    std::unique_ptr<MyApp> app = form(context, &screen);
    screen->_showAttachmentDialog();
    return app;
}
