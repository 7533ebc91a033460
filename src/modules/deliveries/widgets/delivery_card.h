#pragma once

#include "models/delivery/delivery.h"
#include "platform/material_icon.h"
#include "shared/utilities/json.h"

#include <QCoroTask>
#include <QDateTime>
#include <QLoggingCategory>
#include <QPointer>
#include <QStringList>
#include <QWidget>

#include <functional>

class QGridLayout;
class QLabel;
class QVBoxLayout;
class DeliveryCardText;
class DeliveryPill;
class DeliveryTintButton;

Q_DECLARE_LOGGING_CATEGORY(lcDeliveryCard)

// One delivery of a list: cancel it, mark it delivered with photos, stop or
// resume its plan, open it in the form, and read its details sheet. Every
// change goes to the outbox as an edit; only the photos go to the server.
class DeliveryCard : public QWidget {
    Q_OBJECT
public:
    DeliveryCard(Delivery delivery, Json::Object deliveryMap, bool isMaster,
                 std::function<void()> onLongPress = nullptr, QWidget *parent = nullptr);

    // The delivery id as text: a list keeps a card as long as its row stays.
    QString key() const { return _delivery.id; }
    const Delivery &delivery() const { return _delivery; }
    const Json::Object &deliveryMap() const { return _deliveryMap; }
    bool isMaster() const { return _isMaster; }
    // The row as the list loaded it again; the busy flags stay.
    void setDelivery(Delivery delivery, Json::Object deliveryMap, bool isMaster);

    void setOnLongPress(std::function<void()> onLongPress) { _onLongPress = std::move(onLongPress); }

    bool delivering() const { return _delivering; }
    bool cancelling() const { return _cancelling; }

    // Cancel after its dialog; a second press while it runs is ignored.
    QCoro::Task<> _confirmAndCancel();
    QCoro::Task<> _markAsCanceled();
    QCoro::Task<> _markAsDelivered(QStringList files);
    // Stop (0) or resume (10) the plan.
    QCoro::Task<> _updateRecurringState(qint64 state);
    // The addresses of the photos the server took, in the order given; a
    // photo it refused is left out and named in notUploaded. Fails when an
    // upload does not reach the server or its answer cannot be read.
    struct Uploaded {
        QStringList addresses;
        QStringList notUploaded;
    };
    static QCoro::Task<Result<Uploaded>> _uploadImages(QStringList files, QString token);

    QCoro::Task<> _showImageUploadSheet();
    QCoro::Task<> _showDeliveryDetails();
    QCoro::Task<> _showImageFullScreen(int index);
    void _openEditForm();

    // Sections of a details sheet: a heading over a bordered box of rows.
    static QWidget *_buildInfoSection(const QList<QWidget *> &rows, MaterialIcon::Glyph icon, const QString &title);
    static QWidget *_buildInfoRow(const QString &label, const QString &value);
    // The plan's box: its title in dark blue over its rows.
    static QWidget *_buildRecurringBox(const QString &title, const QList<QWidget *> &rows);
    QWidget *_buildRecurringInfo(const Json::Object &info) const;
    QWidget *_buildDeliveryImagesSection();

    // Scales a picked picture to at most 1080 × 1080 and writes it as a JPEG
    // at quality 85 to the temporary folder; gives the written file's path.
    static Result<QString> scaledForUpload(const QString &path);

    static QString _getFullImageUrl(const QString &path);
    static QString _formatPhoneNumber(const QString &phone);
    static bool _isTodayDelivery(const QDateTime &date, const QDateTime &now = QDateTime::currentDateTime());
    static QColor _getStatusColor(const QString &state);
    static MaterialIcon::Glyph _getTypeIcon(const QString &type);
    // Delivered and Cancel show unless the state is delivered or canceled.
    static bool _offersDeliveryActions(const QString &state);
    static void _showSnackBar(const QString &message);

    // The parts, for the lists and the tests.
    DeliveryTintButton *deliveredButton() const { return _deliveredButton; }
    DeliveryTintButton *cancelButton() const { return _cancelButton; }
    DeliveryTintButton *quickAction(const QString &name) const;
    DeliveryPill *recurrenceBadge() const { return _recurrenceBadge; }
    QWidget *todayBadge() const { return _todayBadge; }
    DeliveryPill *statusChip() const { return _statusChip; }
    DeliveryPill *typeChip() const { return _typeChip; }
    QLabel *phoneText() const { return _phone; }

signals:
    // The card wrote into its row (the plan's new state); the list keeps it.
    void rowChanged(const Json::Object &row);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;

private:
    void _build();
    // Shows the held delivery: texts, badges and which buttons stand.
    void _show();
    void _showBusy();
    QWidget *_buildTodayIndicator();
    DeliveryTintButton *_buildQuickAction(MaterialIcon::Glyph icon, const QString &label, const QColor &color,
                                          std::function<void()> action, const QString &name);
    void _rebuildQuickActions();

    Delivery _delivery;
    Json::Object _deliveryMap;
    bool _isMaster;
    std::function<void()> _onLongPress;
    bool _delivering = false;
    bool _cancelling = false;
    bool _cancelAsked = false;
    qint64 _pressedAt = -1;
    bool _longPressed = false;
    class QTimer *_longPress;

    DeliveryPill *_typeChip = nullptr;
    QWidget *_todayBadge = nullptr;
    DeliveryPill *_statusChip = nullptr;
    DeliveryCardText *_name = nullptr;
    QLabel *_phone = nullptr;
    DeliveryCardText *_address = nullptr;
    QLabel *_date = nullptr;
    QLabel *_receiverFirstName = nullptr;
    QWidget *_masterArea = nullptr;
    DeliveryPill *_recurrenceBadge = nullptr;
    QWidget *_quickActions = nullptr;
    QList<DeliveryTintButton *> _quickButtons;
    QWidget *_actions = nullptr;
    DeliveryTintButton *_deliveredButton = nullptr;
    DeliveryTintButton *_cancelButton = nullptr;
};
