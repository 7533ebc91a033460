#pragma once

#include "stand_in_backend.h"

#include <QDateTime>
#include <QImage>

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
    const Json::Object &seed() const { return _seed; }
    // Who can sign in to the demo, as the run command prints them.
    static const QList<DemoUser> &demoUsers();

    // One page of a model's rows as the server lists them: a list query's
    // filters, search, "sort_by"/"sort_type", "delivery_type" and "columns";
    // without "page" every row.
    Json::Object page(const QString &model, const Json::Object &query) const;
    // Rows per page of a model; 10 unless set.
    void setPageSize(const QString &model, int size);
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
    void _installQuoteRoutes();
    void _installTaskRoutes();
    void _installCustomerRoutes();
    void _installTicketRoutes();
    void _installTicketDetailRoutes();
    void _recordChange(const QString &model, const Json::Value &id, int actionType);
    QStringList _changedModels() const;

    StandInBackend &_server;
    Json::Object _seed;
    QHash<QString, Json::Array> _models;
    QHash<QString, int> _pageSizes;
    QList<ChangeEvent> _changes;
    QString _chatServer = QStringLiteral("ws://127.0.0.1:8766");
};

// The picture as PNG file bytes.
QByteArray pngBytes(const QImage &image);
