#pragma once

#include "shared/local/queue_item.h"
#include "shared/utilities/json.h"

#include <QCoroTask>
#include <QList>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QWidget>

class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;
class QToolButton;
class QVBoxLayout;

// Every queued outbox request by state, with search and filters, executing
// one by hand, deleting one and clearing the delivered ones. Reads the outbox
// when it opens and on each reload; it does not follow the store by itself.
class QueueControlPanelScreen : public QWidget {
    Q_OBJECT
public:
    enum class _QueueAction { filter, refresh, clearDone };
    static QString toString(_QueueAction action);

    explicit QueueControlPanelScreen(QWidget *parent = nullptr);

    const QList<QueueItem> &items() const { return _queueItems; }
    bool isLoading() const { return _isLoading; }
    QTabWidget *tabs() const { return _tabController; }
    QLineEdit *searchField() const { return _searchController; }
    QString selectedModel() const { return _selectedModel; }
    QString selectedAction() const { return _selectedAction; }
    void setSelectedModel(const QString &model);
    void setSelectedAction(const QString &action);

    // Reads all items, newest first.
    QCoro::Task<> _loadQueue();
    // The loaded items of that state that pass the search and the filters.
    QList<QueueItem> _filterItems(const QString &state) const;
    QStringList _availableModels() const;
    QStringList _availableActions() const;

    QCoro::Task<> _executeItem(QueueItem item);
    QCoro::Task<> _deleteItem(QueueItem item);
    QCoro::Task<> _clearDone();
    void _onAction(_QueueAction action);
    // Opens the filter sheet.
    void _buildFilterSheet();

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    QWidget *_buildAppBar();
    QWidget *_buildSearch();
    QStringList _distinct(QString QueueItem::*field) const;
    void _redraw();
    void _fillPage(int tab, const QString &state);
    void _placeRefreshButton();
    QCoro::Task<> _deleteAll(int doneCount);

    QList<QueueItem> _queueItems;
    bool _isLoading = true;
    QString _searchQuery;
    QString _selectedModel = QStringLiteral("All");
    QString _selectedAction = QStringLiteral("All");

    QTabWidget *_tabController;
    QLineEdit *_searchController;
    QWidget *_searchArea;
    QWidget *_spinner;
    QPushButton *_refreshButton;
    QList<QVBoxLayout *> _pages;
    QList<QLabel *> _badges;
};
