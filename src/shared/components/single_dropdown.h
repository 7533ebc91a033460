#pragma once

#include "shared/utilities/json.h"

#include <QCoroTask>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>

// A tappable box showing the chosen item's "name" (or the hint) that opens the
// searchable single-choice dialog and hands its result to onSelected.
class SingleDropdown : public QWidget {
    Q_OBJECT
public:
    SingleDropdown(QObject *context, QList<Json::Object> items, QString hint,
                   std::function<void(const Json::Value &)> onSelected, Json::Value selectedId,
                   QWidget *parent = nullptr);

    // The text shown: the matching item's "name", else the hint.
    QString shownText() const;
    bool showsHint() const;
    void setSelectedId(Json::Value selectedId);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    QSize sizeHint() const override;

private:
    QCoro::Task<> _choose();
    const Json::Object *_selected() const;

    QPointer<QObject> _context;
    QList<Json::Object> _items;
    QString _hint;
    std::function<void(const Json::Value &)> _onSelected;
    Json::Value _selectedId;
};

// Items are maps with at least "id" and "name".
SingleDropdown *buildSingleDropdown(QObject *context, QList<Json::Object> items, QString hint,
                                    std::function<void(const Json::Value &)> onSelected, Json::Value selectedId);

// A dialog with a search field over the items; resolves to the chosen item's
// "id", or null when the dialog is dismissed.
QCoro::Task<Json::Value> showSingleSelectionDialog(QObject *context, QList<Json::Object> items, Json::Value selectedId,
                                                   QString title);
