#pragma once

#include "shared/utilities/json.h"

#include <QWidget>

#include <functional>

class QLabel;

// One catalogue service as the list held it: name, category with the active
// mark, description, type with the amount, invoice footer and the creation
// day. The server's HTML is shown only as rich text that loads and runs
// nothing. A system back (Escape, the mouse's back button) runs onBack and
// closes the page; the app bar's arrow puts a new list in its place.
class ServiceDetailsScreen : public QWidget {
    Q_OBJECT
public:
    ServiceDetailsScreen(Json::Object service, std::function<void()> onBack, QWidget *parent = nullptr);

    // The details' word for a "type" (null: absent): "One time" to "Yearly", else "N/A".
    static QString _buildTypeText(const Json::Value *type);
    // "$" and the amount, "$0.00" without one.
    static QString amountText(const Json::Object &service);

    const Json::Object &service() const { return _service; }
    // Runs onBack, closes the page and keeps the default closing from happening.
    void requestBack();

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    struct BlockOptions {
        bool isHtml = false;
        bool isRow = false;
        QWidget *additionalWidget = nullptr;
    };
    QWidget *_buildCustomContainer(const QString &label, const QString &value, const BlockOptions &options);
    QWidget *_buildTextColumn(const QString &label, const QString &value);

    const Json::Object _service;
    const std::function<void()> _onBack;
    bool _leaving = false;
};
