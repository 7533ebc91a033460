#pragma once

#include "stand_in_backend.h"

#include <QDateTime>
#include <QImage>

#include <functional>

// A user the demo server signs in.
struct DemoUser {
    QString username;
    QString password;
    QString description;
};

// The stateful demo mode: a small organisation's data served on the routes
// the client calls. Each area of the client adds its routes in install().
class DemoBackend {
public:
    explicit DemoBackend(StandInBackend &server);

    // The rows of one server model, in their stored order.
    Json::Array &rows(const QString &model);
    // The user's shifts, time off and reminders over the current month.
    Json::Array schedule(std::int64_t user);
    const Json::Object &seed() const { return _seed; }
    // Who can sign in to the demo, as the run command prints them.
    static const QList<DemoUser> &demoUsers();

    // One page of a model's rows as the server lists them: a list query's
    // filters, search, "sort_by"/"sort_type", "delivery_type" and "columns";
    // without "page" every row.
    Json::Object page(const QString &model, const Json::Object &query) const;
    // Rows per page of a model; 10 unless set.
    void setPageSize(const QString &model, int size);
    // Completes every listed row of the model from the other models as a
    // page is answered (a fax conversation with its faxes); stored rows stay as they are.
    void setListedRow(const QString &model, std::function<Json::Object(const Json::Object &row)> complete);
    // A model's own answer to a generic edit of one of its records, given the
    // record as stored and the changes; none lets the generic edit store them.
    using EditRule = std::function<std::optional<ScriptedAnswer>(Json::Object &record, const Json::Object &changes)>;
    void setEditRule(const QString &model, EditRule rule) { _editRules.insert(model, std::move(rule)); }
    // The staff "getEmployees" answers: employee id to name.
    static const Json::Object &employeeNames();
    // The "chat_server" the staff's sign-in records give; the demo chat server's port unless set.
    void setChatServer(const QString &address) { _chatServer = address; }

    // The model and list query a stored page's key stands for (filter-keyed
    // with its saved filter's criteria and delivery type, parent-scoped or
    // column-scoped); nothing for another key.
    struct PageQuery {
        QString model;
        Json::Object query;
    };
    std::optional<PageQuery> pageQueryOfKey(const QString &key) const;

private:
    // One record change, as "checkUpdatesSince" reports it.
    struct ChangeEvent {
        QString model;
        Json::Value modelId;
        int actionType; // 10 created or changed, 20 deleted
        QDateTime at;
    };

    void _installFrameRoutes();
    void _installTranslationRoutes();
    void _installDataRoutes();
    void _installAccountRoutes();
    void _installFilterRoutes();
    void _installLookupRoutes();
    void _installLoginRoutes();
    void _installStorageRoutes();
    void _installUploadRoutes();
    void _installFaqRoutes();
    void _installHomeRoutes();
    void _installHomeBarRoutes();
    void _installNotificationRoutes();
    void _installPhoneRoutes();
    void _installChatRoutes();
    void _installFaxSmsRoutes();
    void _installSmsRoutes();
    void _installQuoteRoutes();
    void _installTaskRoutes();
    void _installCustomerRoutes();
    void _installTicketRoutes();
    void _installCustomerFormRoutes();
    void _installCustomerDetailRoutes();
    void _installPortalRoutes();
    void _installServiceRoutes();
    void _installTicketDetailRoutes();
    void _installLeadRoutes();
    void _installEmployeeRoutes();
    void _installVendorRoutes();
    void _installWorkforceRoutes();
    void _installTeamRoutes();
    void _installTimeOffRoutes();
    void _installMarketplaceRoutes();
    void _recordChange(const QString &model, const Json::Value &id, int actionType);

    // A write of the generic create or edit, as a model's hook sees it.
    struct Write {
        const Json::Object &members; // the members the request wrote
        const RecordedRequest &request;
        bool created;
        const Json::Object &before; // the record before the write; empty for a create
    };
    // What a model's record gets, as the server fills it, once a write stored its members.
    using WriteHook = std::function<void(Json::Object &record, const Write &write)>;
    void _onWrite(const QString &model, WriteHook hook) { _writeHooks.insert(model, std::move(hook)); }
    QStringList _changedModels() const;

    StandInBackend &_server;
    Json::Object _seed;
    QHash<QString, Json::Array> _models;
    QHash<QString, int> _pageSizes;
    QHash<QString, WriteHook> _writeHooks;
    QHash<QString, EditRule> _editRules;
    // The "editNote" answers of the models beside the vendor invoices, by the body's "model".
    QHash<QString, RouteHandler> _noteEdits;
    QHash<QString, std::function<Json::Object(const Json::Object &)>> _listedRows;
    QList<ChangeEvent> _changes;
    QString _chatServer = QStringLiteral("ws://127.0.0.1:8766");
};

// A password the write gave, as a server keeps it: its SHA-256 digest, or
// an empty text for an empty one.
void keepPasswordDigest(Json::Object &record, const Json::Object &written);
// A one-page A5 document with a heading band and a few lines of text, where
// the process can draw text.
QByteArray documentPdf(const QString &title, const QStringList &lines);
// The whiteboard photo of the demo's employee note, as PNG file bytes.
QByteArray whiteboardPicture();
// The demo user a request's token belongs to ("demo-<username>-<id>").
QString demoUserOf(const RecordedRequest &request);
// The picture as PNG file bytes.
QByteArray pngBytes(const QImage &image);
// An uploaded part's file name reduced to a base name that cannot leave the storage folder.
QString safeBaseName(const QByteArray &fileName);
// The multipart part of that name; null when the request has none.
const MultipartPart *partNamed(const RecordedRequest &request, const QByteArray &name);
