/*
 * Presents a loader's visible rows as a flat item model. The loader calls _follow on its redraws,
 * which copies changed rows into _shown; rowCount, data and record read that copy, so the rows
 * views see change only inside a model reset. The paging figures come straight from the loader,
 * which is why stateChanged is emitted even when the rows are equal.
 */
#include "shared/utilities/list_page_model.h"

ListPageModel::ListPageModel(QObject *screen, QString model, GenericDataFetcher::Scope scope, Messenger *messenger)
    : QAbstractListModel(screen), _loader(new GenericDataFetcher(
                                      this, std::move(model), [this] { _follow(); }, std::move(scope), messenger))
{
}

void ListPageModel::_follow()
{
    // Redraws also come for the loading flag and synchronisation runs; the
    // views are reset only when the rows changed.
    if (_loader->visibleRows() != _shown) {
        beginResetModel();
        _shown = _loader->visibleRows();
        endResetModel();
    }
    emit stateChanged();
}

int ListPageModel::rowCount(const QModelIndex &parent) const
{
    // A valid parent is a row, and rows have no children.
    return parent.isValid() ? 0 : int(_shown.size());
}

QVariant ListPageModel::data(const QModelIndex &index, int role) const
{
    if (role != RecordRole || !checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    return QVariant::fromValue(record(index.row()));
}

Json::Object ListPageModel::record(int row) const
{
    if (row < 0 || std::size_t(row) >= _shown.size())
        return {};
    // A row that is not an object reads as an empty one.
    const Json::Object *object = _shown[std::size_t(row)].if_object();
    return object ? *object : Json::Object();
}

QCoro::Task<> ListPageModel::previousPage()
{
    if (canGoBack())
        co_await _loader->goToPage(page() - 1);
}

QCoro::Task<> ListPageModel::nextPage()
{
    if (canGoForward())
        co_await _loader->goToPage(page() + 1);
}
