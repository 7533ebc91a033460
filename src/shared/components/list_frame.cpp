#include "shared/components/list_frame.h"

#include "platform/material_icon.h"
#include "shared/network/color_manager.h"
#include "shared/utilities/list_page_model.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QVBoxLayout>

#include <algorithm>

namespace {

constexpr int cardWidth = 350;

QToolButton *pageButton(MaterialIcon::Glyph glyph, const QString &name, QWidget *parent)
{
    auto *button = new QToolButton(parent);
    button->setObjectName(name);
    button->setIcon(MaterialIcon::icon(glyph, 20, ColorManager::mainColor));
    button->setIconSize(QSize(20, 20));
    button->setAutoRaise(true);
    button->setCursor(Qt::PointingHandCursor);
    return button;
}

} // namespace

ListFrame::ListFrame(ListPageModel *model, ListFrameLayout layout, QWidget *parent)
    : QWidget(parent), _model(model), _layout(std::move(layout))
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    _table = new GenericTableWidget(_layout.columns, std::nullopt, {}, _layout.tableOptions, this);
    column->addWidget(_table, 1);
    _cards = new QScrollArea(this);
    _cards->setWidgetResizable(true);
    _cards->setFrameShape(QFrame::NoFrame);
    auto *grid = new QWidget(_cards);
    _grid = new QGridLayout(grid);
    _grid->setContentsMargins(16, 16, 16, 16);
    _grid->setSpacing(16);
    _grid->setAlignment(Qt::AlignTop);
    _cards->setWidget(grid);
    column->addWidget(_cards, 1);
    if (_layout.emptyPanel) {
        _empty = _layout.emptyPanel();
        _empty->setParent(this);
        column->addWidget(_empty, 1);
    }

    _footerRow = new QWidget(this);
    auto *footer = new QHBoxLayout(_footerRow);
    footer->setContentsMargins(16, 8, 16, 8);
    _footer = new QLabel(_footerRow);
    _footer->setObjectName(QStringLiteral("footer"));
    footer->addWidget(_footer);
    footer->addStretch();
    _previous = pageButton(MaterialIcon::arrowBack, QStringLiteral("previousPage"), _footerRow);
    _next = pageButton(MaterialIcon::arrowForward, QStringLiteral("nextPage"), _footerRow);
    footer->addWidget(_previous);
    footer->addWidget(_next);
    column->addWidget(_footerRow);

    connect(_previous, &QToolButton::clicked, this, [this] {
        if (_model)
            _model->previousPage();
    });
    connect(_next, &QToolButton::clicked, this, [this] {
        if (_model)
            _model->nextPage();
    });
    if (_model) {
        connect(_model, &ListPageModel::modelReset, this, [this] {
            _fillTable();
            _fillCards();
        });
        connect(_model, &ListPageModel::stateChanged, this, &ListFrame::_refresh);
    }
    _fillTable();
    _fillCards();
    _refresh();
}

int ListFrame::cardColumns(int width, int maxColumns)
{
    const int columns = std::max(1, width / cardWidth);
    return maxColumns > 0 ? std::min(columns, maxColumns) : columns;
}

QString ListFrame::footerText(qint64 page, qint64 lastPage, qint64 total, const QString &suffix)
{
    return QStringLiteral("Showing %1-%2 of %3").arg(page).arg(lastPage).arg(total) + suffix;
}

bool ListFrame::showsTable() const
{
    return !_table->isHidden();
}

QList<Json::Object> ListFrame::_records() const
{
    QList<Json::Object> records;
    if (_model) {
        for (int row = 0; row < _model->rowCount(); ++row)
            records.append(_model->record(row));
    }
    return records;
}

void ListFrame::_fillTable()
{
    const QList<Json::Object> records = _records();
    QList<QVariantList> rows;
    QList<GenericTableWidget::RowAction> actions;
    for (const Json::Object &record : records) {
        rows.append(_layout.cells ? _layout.cells(record) : QVariantList());
        if (_layout.onTap)
            actions.append([tap = _layout.onTap, record] { tap(record); });
    }
    _table->setData(_layout.columns, _layout.onTap ? std::optional(actions) : std::nullopt, std::move(rows));
}

void ListFrame::_fillCards()
{
    while (QLayoutItem *item = _grid->takeAt(0)) {
        if (QWidget *card = item->widget()) {
            card->hide();
            card->deleteLater();
        }
        delete item;
    }
    _gridColumns = cardColumns(width(), _layout.maxCardColumns);
    const QList<Json::Object> records = _records();
    for (int index = 0; index < int(records.size()); ++index) {
        QWidget *card = _layout.card ? _layout.card(records[index]) : nullptr;
        if (card)
            _grid->addWidget(card, index / _gridColumns, index % _gridColumns);
    }
    for (int column = 0; column < _grid->columnCount(); ++column)
        _grid->setColumnStretch(column, column < _gridColumns ? 1 : 0);
}

void ListFrame::_refresh()
{
    if (_model) {
        _footer->setText(footerText(_model->page(), _model->lastPage(), _model->total(), _layout.footerSuffix));
        _previous->setEnabled(_model->canGoBack());
        _next->setEnabled(_model->canGoForward());
    }
    _showMode();
}

void ListFrame::_showMode()
{
    const bool empty = _empty && _model && _model->rowCount() == 0 && !_model->loading();
    const bool table = tableFits(width());
    _table->setVisible(!empty && table);
    _cards->setVisible(!empty && !table);
    _footerRow->setVisible(!empty);
    if (_empty)
        _empty->setVisible(empty);
    if (!table && cardColumns(width(), _layout.maxCardColumns) != _gridColumns)
        _fillCards();
}

void ListFrame::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    _showMode();
}
