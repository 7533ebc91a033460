#pragma once

#include "shared/utilities/generic_data_fetcher.h"

#include <QAbstractListModel>

// A list screen's rows as an item model: creates the screen's loader and
// follows every redraw of it, with the paging, loading and error figures for
// the footer and the panels. The model belongs to the screen; the loader to the model.
//
//     auto *tickets = new ListPageModel(this, QStringLiteral("Ticket"));
//     view->setModel(tickets);
//     connect(tickets, &ListPageModel::stateChanged, this, &TicketsScreen::updateFooter);
//     tickets->loader().initialize();
class ListPageModel : public QAbstractListModel {
    Q_OBJECT
    Q_PROPERTY(qint64 page READ page NOTIFY stateChanged)
    Q_PROPERTY(qint64 lastPage READ lastPage NOTIFY stateChanged)
    Q_PROPERTY(qint64 total READ total NOTIFY stateChanged)
    Q_PROPERTY(bool loading READ loading NOTIFY stateChanged)
    Q_PROPERTY(bool error READ error NOTIFY stateChanged)
public:
    enum Role {
        RecordRole = Qt::UserRole + 1, // the row as a Json::Object
    };

    ListPageModel(QObject *screen, QString model, GenericDataFetcher::Scope scope = {}, Messenger *messenger = nullptr);

    GenericDataFetcher &loader() { return *_loader; }

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    // The shown row; an empty map outside the rows.
    Json::Object record(int row) const;

    qint64 page() const { return _loader->currentPage(); }
    qint64 lastPage() const { return _loader->lastPage(); }
    qint64 total() const { return _loader->total(); }
    bool loading() const { return _loader->loading(); }
    bool error() const { return _loader->error(); }

    bool canGoBack() const { return page() > 1; }
    bool canGoForward() const { return page() < lastPage(); }
    // The neighbouring page, when there is one.
    QCoro::Task<> previousPage();
    QCoro::Task<> nextPage();

signals:
    // After every redraw of the loader.
    void stateChanged();

private:
    void _follow();

    GenericDataFetcher *_loader;
    Json::Array _shown; // the rows the views were last told about
};
