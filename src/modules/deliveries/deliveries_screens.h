// Screens of this area that are not built yet: each shows its name only.
#pragma once

#include "platform/material_icon.h"
#include "platform/plain_screen.h"
#include "shared/utilities/json.h"

#include <QCoroTask>

#include <functional>

class DeliveryTintButton;

class DeliveryControlViewScreen : public PlainScreen {
    Q_OBJECT
public:
    explicit DeliveryControlViewScreen(QWidget *parent = nullptr);

    // The quick actions of a long-pressed row; the sheet stays under what
    // "View Details" and "Edit" open.
    static QCoro::Task<> _showQuickActions(QWidget *context, Json::Object row);
    static DeliveryTintButton *_buildQuickActionTile(MaterialIcon::Glyph icon, const QString &label,
                                                     const QColor &color, std::function<void()> action);
    // The row's details, read key by key.
    static QCoro::Task<> _showDeliveryDetails(QWidget *context, Json::Object row);
    static QWidget *_buildInfoRow(const QString &label, const Json::Value *value);
    // The plan box from "repeat_info" as a map or JSON text; null without one.
    static QWidget *_buildRecurringInfo(const Json::Value *info);
};

// One delivery type's list; takes the type key and its label in upper case.
class DeliveryViewScreen : public PlainScreen {
    Q_OBJECT
public:
    DeliveryViewScreen(QString typeKey, QString label, QWidget *parent = nullptr);

    QString typeKey() const { return _typeKey; }

private:
    QString _typeKey;
};
