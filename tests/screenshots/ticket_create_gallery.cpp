/*
 * Builds the ticket create and edit forms over the home screen, with attachments chosen through a
 * recording picker instead of a system dialog. Generated pictures live in one temporary folder
 * shared by all entries. Backend scripts are set before the form is built and cleared when the
 * root is destroyed; a customer's role is stored and restored in the same manner. Creating a
 * ticket is left to timers, so that the look-ups can answer first.
 */
#include "ticket_create_gallery.h"

#include "demo_backend.h"
#include "modules/home/home_screen.h"
#include "modules/tickets/ticket_create_screen.h"
#include "modules/tickets/ticket_edit_screen.h"
#include "platform/my_app.h"
#include "platform/navigator.h"
#include "platform/text_editing_controller.h"
#include "shared/local/cache_helper.h"
#include "support/picker_fakes.h"
#include "widgets/formFields/labelled_dropdown.h"

#include <QComboBox>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QTemporaryDir>
#include <QTimer>

namespace {

// The local files the forms attach, kept for the whole run.
const QTemporaryDir &attachmentFolder()
{
    // Made on first use and kept until the program ends, when QTemporaryDir deletes the folder
    // with its contents. A local folder would vanish while forms still refer to its files.
    static const QTemporaryDir folder;
    return folder;
}

QString pictureFile(const QString &name, QColor from, QColor to)
{
    const QString path = attachmentFolder().filePath(name);
    // A new QImage has undefined pixels; the gradient fill below covers the full 480 by 640 area.
    QImage image(480, 640, QImage::Format_RGB32);
    QPainter painter(&image);
    QLinearGradient background(0, 0, 480, 640);
    background.setColorAt(0, from);
    background.setColorAt(1, to);
    painter.fillRect(image.rect(), background);
    // Painting has to end before the image is saved.
    painter.end();
    // A repeated name overwrites the earlier file: cable.png is drawn by both attach() and
    // ticketEditStaff, with the same colours.
    image.save(path, "PNG");
    return path;
}

std::unique_ptr<MyApp> shownOver(ScreenshotContext &context, QWidget *form)
{
    auto made = std::make_unique<MyApp>(new HomeScreen, MyAppPlatform{});
    if (context.language == QLatin1String("ar"))
        made->setLayoutDirection(Qt::RightToLeft);
    made->navigator()->open(form);
    // The backend's scripts of an entry end with it.
    QObject::connect(made.get(), &QObject::destroyed, [&backend = context.backend] { backend.clearScripts(); });
    return made;
}

// Two pictures, a video and two documents, chosen through a stand-in picker.
void attach(TicketCreateScreen *form)
{
    // The picker is local, so each pick is waited for before the next answer is set and before the
    // picker goes out of scope.
    RecordingFilePicker picker;
    picker.answer = QStringList{pictureFile(QStringLiteral("printer.png"), QColor(0x67, 0x58, 0xEA), Qt::white),
                                pictureFile(QStringLiteral("cable.png"), QColor(0xF5, 0x7C, 0x00), Qt::black)};
    QCoro::waitFor(form->_pickImages());
    picker.answer = QStringList{attachmentFolder().filePath(QStringLiteral("noise-on-start.mp4"))};
    QCoro::waitFor(form->_pickVideos());
    picker.answer = QStringList{attachmentFolder().filePath(QStringLiteral("error-log.pdf")),
                                attachmentFolder().filePath(QStringLiteral("service-report.docx"))};
    QCoro::waitFor(form->_pickDocuments());
}

// The stored role names as a customer's, put back once the screenshot is gone.
void signInAsCustomer(QObject *until)
{
    const QString key = QStringLiteral("roles_name");
    const Json::Value before = CacheHelper::getData(key);
    // Stored as one string holding JSON text, not as an array; the restore below accordingly puts
    // back only a former string and otherwise removes the key.
    QCoro::waitFor(CacheHelper::saveData(key, Json::Value(R"(["Customer"])")));
    QObject::connect(until, &QObject::destroyed, [key, before] {
        if (before.is_string())
            CacheHelper::saveData(key, before);
        else
            CacheHelper::removeData(key);
    });
}

// The demo ticket with stored pictures and a document.
Json::Object demoTicket(ScreenshotContext &context)
{
    for (const Json::Value &row : context.demo.rows(QStringLiteral("Ticket"))) {
        if (row.is_object() && Json::integer(row.get_object(), "id") == 1201)
            return row.get_object();
    }
    // Without that row the form still gets an object with an id, but with no other field.
    return Json::Object{{"id", 1201}};
}

QCoro::Task<> nothingToReload()
{
    co_return;
}

} // namespace

std::unique_ptr<QWidget> ticketCreateWithErrors(ScreenshotContext &context)
{
    auto *form = new TicketCreateScreen([] {});
    std::unique_ptr<MyApp> shown = shownOver(context, form);
    // The attachments are added after the form has been pushed, and each pick has finished when
    // attach() returns.
    attach(form);
    form->contentController()->setText(QStringLiteral("The printer on the third floor shows offline since 9:00."));
    // Create once the look-ups are in, with no subject and no choice made.
    QTimer::singleShot(400, form, [form] { form->createTicket(); });
    return shown;
}

std::unique_ptr<QWidget> ticketCreateCustomer(ScreenshotContext &context)
{
    auto *form = new TicketCreateScreen([] {});
    std::unique_ptr<MyApp> shown = shownOver(context, form);
    // The restore is tied to the root, so the root must exist first and the role is stored after
    // the form is built. ticketEditCustomer needs the opposite order.
    signInAsCustomer(shown.get());
    form->subjectController()->setText(QStringLiteral("Crown fitting came loose"));
    RecordingFilePicker picker;
    picker.answer = QStringList{pictureFile(QStringLiteral("crown.png"), QColor(0x26, 0xA6, 0x9A), Qt::white)};
    // Waited for so that the picture is in the form before the picker is destroyed on return.
    QCoro::waitFor(form->_pickImages());
    return shown;
}

std::unique_ptr<QWidget> ticketCreateSheet(ScreenshotContext &context)
{
    auto *form = new TicketCreateScreen([] {});
    std::unique_ptr<MyApp> shown = shownOver(context, form);
    form->_showAttachmentDialog();
    return shown;
}

std::unique_ptr<QWidget> ticketCreateUploading(ScreenshotContext &context)
{
    // The first picture's answer comes long after the grab.
    context.backend.script(
        "POST", QStringLiteral("/api/upload-image"),
        ScriptedAnswer::jsonText(200, R"({"imageUrl":"tickets/printer.png"})").after(std::chrono::seconds(5)));
    auto *form = new TicketCreateScreen([] {});
    std::unique_ptr<MyApp> shown = shownOver(context, form);
    attach(form);
    form->subjectController()->setText(QStringLiteral("Printer on 3rd floor offline"));
    QTimer::singleShot(400, form, [form] {
        // The first item of each look-up that answered.
        for (const char *name : {"employee", "team", "status", "type", "priority"}) {
            // Found by object name; a dropdown must exist under each of the five names, as the
            // result is used without a test.
            QComboBox *combo = form->findChild<LabelledDropdown *>(QString::fromLatin1(name))->combo();
            // Gives the first index whose data equals that of item 0, normally 0, and -1 when
            // nothing matches. Together with the count test this skips a look-up that came back
            // empty.
            const int first = combo->findData(combo->itemData(0));
            if (combo->count() > 0 && first >= 0)
                emit combo->activated(first);
        }
        // Has to follow the choices, since ticketCreateWithErrors shows that creating without them
        // ends in field errors.
        form->createTicket();
    });
    return shown;
}

std::unique_ptr<QWidget> ticketEditStaff(ScreenshotContext &context)
{
    // The types look-up fails; the other fields are the demo's.
    context.backend.script("GET", QStringLiteral("/api/getTicketTypes"),
                           ScriptedAnswer::jsonText(500, R"({"message":"Server Error"})"));
    auto *form = new TicketEditScreen(demoTicket(context), nothingToReload);
    std::unique_ptr<MyApp> shown = shownOver(context, form);
    RecordingFilePicker picker;
    picker.answer = QStringList{pictureFile(QStringLiteral("cable.png"), QColor(0xF5, 0x7C, 0x00), Qt::black)};
    QCoro::waitFor(form->_pickImages());
    picker.answer = QStringList{attachmentFolder().filePath(QStringLiteral("service-report.docx"))};
    QCoro::waitFor(form->_pickDocuments());
    return shown;
}

std::unique_ptr<QWidget> ticketEditCustomer(ScreenshotContext &context)
{
    // The form reads the role as it is built; the role is put back with the screenshot.
    auto *restore = new QObject;
    signInAsCustomer(restore);
    auto *form = new TicketEditScreen(demoTicket(context), nothingToReload);
    std::unique_ptr<MyApp> shown = shownOver(context, form);
    // Once it is a child of the root, the helper is destroyed with it, and its destroyed signal
    // puts the role back.
    restore->setParent(shown.get());
    return shown;
}
