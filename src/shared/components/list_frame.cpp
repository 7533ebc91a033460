/*
 * Shows a paged list as a table or a grid of cards above a paging row, all driven by one
 * ListPageModel. A model reset refills the table at once, but the cards only while the frame is
 * narrow enough for them; otherwise they are marked stale and built when next wanted. A state
 * change picks the one of table, cards, empty panel, loading panel and blank area that shows, and
 * updates the footer's figures. A resize makes the same choice again. The paging buttons only call
 * the model, and the view changes when its signals arrive.
 */
#include "shared/components/list_frame.h"

#include "platform/material_icon.h"
#include "shared/network/color_manager.h"
#include "shared/utilities/list_page_model.h"
#include "widgets/text/plain_label.h"

#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QVBoxLayout>

#include <algorithm>
#include <unordered_map>

namespace {

constexpr int cardWidth = 350;
constexpr QRgb pagerBlue = 0xFF2196F3;
constexpr QRgb pagerLightBlue = 0xFFE3F2FD;

QToolButton *pageButton(const QString &name, QWidget *parent)
{
    auto *button = new QToolButton(parent);
    button->setObjectName(name);
    button->setIconSize(QSize(20, 20));
    button->setAutoRaise(true);
    button->setCursor(Qt::PointingHandCursor);
    return button;
}

} // namespace

ListFooter::ListFooter(ListPageModel *model, Options options, QWidget *parent)
    : QWidget(parent), _model(model), _options(std::move(options))
{
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(16, 8, 16, 8);
    _label = new PlainLabel(this);
    _label->setObjectName(QStringLiteral("footer"));
    row->addWidget(_label);
    if (_options.onRefresh) {
        _refresh = pageButton(QStringLiteral("refresh"), this);
        _refresh->setIcon(MaterialIcon::icon(MaterialIcon::refresh, 20, ColorManager::mainColor));
        _refresh->setToolTip(QStringLiteral("Refresh"));
        row->addWidget(_refresh);
        connect(_refresh, &QToolButton::clicked, this, [this] { _options.onRefresh(); });
    }
    row->addStretch();
    _previous = pageButton(QStringLiteral("previousPage"), this);
    _next = pageButton(QStringLiteral("nextPage"), this);
    _pointArrows();
    row->addWidget(_previous);
    if (_options.pageOfLast) {
        _page = new PlainLabel(this);
        _page->setObjectName(QStringLiteral("pageOfLast"));
        row->addWidget(_page);
        const QString look = QStringLiteral("QToolButton { background: %1; border: none; border-radius: 8px; padding: "
                                            "4px; } QToolButton:disabled { background: transparent; }")
                                 .arg(QColor::fromRgba(pagerLightBlue).name());
        _previous->setStyleSheet(look);
        _next->setStyleSheet(look);
    }
    row->addWidget(_next);

    connect(_previous, &QToolButton::clicked, this, [this] {
        if (_model)
            _model->previousPage();
    });
    connect(_next, &QToolButton::clicked, this, [this] {
        if (_model)
            _model->nextPage();
    });
    if (_model)
        connect(_model, &ListPageModel::stateChanged, this, &ListFooter::_refreshFigures);
    _refreshFigures();
}

void ListFooter::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::LayoutDirectionChange)
        _pointArrows();
}

// Previous points to the start edge, next to the end edge.
void ListFooter::_pointArrows()
{
    const QColor color = _options.pageOfLast ? QColor::fromRgba(pagerBlue) : ColorManager::mainColor;
    const bool mirrored = layoutDirection() == Qt::RightToLeft;
    _previous->setIcon(MaterialIcon::icon(mirrored ? MaterialIcon::arrowForward : MaterialIcon::arrowBack, 20, color));
    _next->setIcon(MaterialIcon::icon(mirrored ? MaterialIcon::arrowBack : MaterialIcon::arrowForward, 20, color));
}

void ListFooter::_refreshFigures()
{
    if (!_model)
        return;
    _label->setText(ListFrame::footerText(_model->page(), _model->lastPage(), _model->total(), _options.suffix));
    if (_page)
        _page->setText(QStringLiteral("%1 / %2").arg(_model->page()).arg(_model->lastPage()));
    if (_refresh)
        _refresh->setEnabled(!_model->loading());
    _previous->setEnabled(_model->canGoBack());
    _next->setEnabled(_model->canGoForward());
}

ListFrame::ListFrame(ListPageModel *model, ListFrameLayout layout, QWidget *parent)
    : QWidget(parent), _model(model), _layout(std::move(layout))
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    _table = new GenericTableWidget(_layout.columns, std::nullopt, {}, _layout.tableOptions, this);
    // The table, the cards and the panels all have stretch 1; _showMode lets one of them show, and
    // that one gets all the height above the footer.
    column->addWidget(_table, 1);
    _cards = new QScrollArea(this);
    _cards->setWidgetResizable(true);
    _cards->setFrameShape(QFrame::NoFrame);
    auto *grid = new QWidget(_cards);
    _grid = new QGridLayout(grid);
    _grid->setContentsMargins(16, 16, 16, 16);
    _grid->setSpacing(std::max(0, _layout.cardGap));
    _grid->setAlignment(Qt::AlignTop);
    _cards->setWidget(grid);
    column->addWidget(_cards, 1);
    if (_layout.emptyPanel) {
        _empty = _layout.emptyPanel();
        _empty->setParent(this);
        column->addWidget(_empty, 1);
    }
    if (_layout.loadingPanel) {
        _loading = _layout.loadingPanel();
        _loading->setParent(this);
        column->addWidget(_loading, 1, Qt::AlignTop);
    }
    _blank = new QWidget(this);
    _blank->setObjectName(QStringLiteral("noMatch"));
    _blank->hide();
    if (_layout.noMatchPanel) {
        auto *inside = new QVBoxLayout(_blank);
        inside->addWidget(_layout.noMatchPanel());
    }
    column->addWidget(_blank, 1);

    _footerRow = new ListFooter(_model, {_layout.footerSuffix, _layout.footerPageOfLast, _layout.onRefresh}, this);
    column->addWidget(_footerRow);

    if (_model) {
        connect(_model, &ListPageModel::modelReset, this, &ListFrame::_rowsChanged);
        connect(_model, &ListPageModel::stateChanged, this, &ListFrame::_showMode);
    }
    rebuild();
    _showMode();
}

// Clearing _cardsReusable makes the next fill drop every old card, even one whose record text is
// unchanged. It stays cleared while the table shows, so cards built later are new too.
void ListFrame::rebuild()
{
    _cardsReusable = false;
    _fillTable();
    _cardsStale = true;
    _fillShownCards();
}

// Leaves _cardsReusable alone, so that the fill after a search or a reload can keep cards.
void ListFrame::_rowsChanged()
{
    _fillTable();
    _cardsStale = true;
    _fillShownCards();
}

// Cards are built only while they show, the table always: a row of cards
// costs many times a row of the table.
void ListFrame::_fillShownCards()
{
    // A resize alone refills only on a new column count: 1000 px and 800 px both give 2 columns
    // and the cards stay, while 690 px gives 1 and they are laid out again.
    if (!_tableWanted() && (_cardsStale || _columnsNow() != _gridColumns))
        _fillCards();
}

int ListFrame::cardColumns(int width, int maxColumns)
{
    // Integer division: 1100 / 350 gives 3; 300 / 350 gives 0, raised to 1 because _fillCards
    // divides by the result.
    const int columns = std::max(1, width / cardWidth);
    return maxColumns > 0 ? std::min(columns, maxColumns) : columns;
}

QString ListFrame::footerText(qint64 page, qint64 lastPage, qint64 total, const QString &suffix)
{
    // Page 2, last page 5, total 48 and " results" read "Showing 2-5 of 48 results". The suffix is
    // appended after the arguments, so a percent sign in it is left alone.
    return QStringLiteral("Showing %1-%2 of %3").arg(page).arg(lastPage).arg(total) + suffix;
}

bool ListFrame::showsTable() const
{
    // isHidden() tells what _showMode chose even before the frame is on screen, when isVisible()
    // would still be false.
    return !_table->isHidden();
}

int ListFrame::_columnsNow() const
{
    const int basis = _layout.cardColumnsFromWindow ? window()->width() : width();
    return cardColumns(basis, _layout.maxCardColumns);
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
        // Each action keeps its own copy of the record, as it runs after this list is gone.
        if (_layout.onTap)
            actions.append([tap = _layout.onTap, record] { tap(record); });
    }
    _table->setData(_layout.columns, _layout.onTap ? std::optional(actions) : std::nullopt, std::move(rows));
}

void ListFrame::_fillCards()
{
    _cardsStale = false;
    // Deletes the layout items only; the card widgets stay children of the grid's widget and are
    // kept or dropped below.
    while (QLayoutItem *item = _grid->takeAt(0))
        delete item;
    // Kept cards by their record's text; a record shown twice keeps two.
    std::unordered_multimap<std::string, QWidget *> kept;
    for (auto &[text, card] : _builtCards) {
        if (!card)
            continue;
        if (_cardsReusable)
            kept.emplace(std::move(text), card);
        else
            _dropCard(card);
    }
    _builtCards.clear();
    _gridColumns = _columnsNow();
    const QList<Json::Object> records = _records();
    for (int index = 0; index < int(records.size()); ++index) {
        // The serialised record is the card's identity: a changed field gives another text and so
        // a new card. Without moveCard no card is kept and the text is not needed.
        std::string text = _layout.moveCard ? boost::json::serialize(records[index]) : std::string();
        QWidget *card = nullptr;
        if (const auto found = kept.find(text); found != kept.end()) {
            card = found->second;
            kept.erase(found);
            // moveCard is set here, since cards are kept only after a fill that found it set.
            _layout.moveCard(card, index);
        } else {
            card = _layout.cardAt ? _layout.cardAt(records[index], index)
                   : _layout.card ? _layout.card(records[index])
                                  : nullptr;
        }
        // The place of a record without a card stays empty, since places go by index: index 5 in 3
        // columns is row 1, column 2.
        if (!card)
            continue;
        if (_layout.cardHeight > 0)
            card->setFixedHeight(_layout.cardHeight);
        _grid->addWidget(card, index / _gridColumns, index % _gridColumns);
        _builtCards.emplace_back(std::move(text), QPointer<QWidget>(card));
    }
    for (const auto &[text, card] : kept)
        _dropCard(card);
    _cardsReusable = bool(_layout.moveCard);
    // A QGridLayout does not give up columns, so after going from 4 to 2 the last two get stretch
    // 0 and claim no share of the width.
    for (int column = 0; column < _grid->columnCount(); ++column)
        _grid->setColumnStretch(column, column < _gridColumns ? 1 : 0);
}

// Hidden at once because the deletion waits for the event loop, and the card would linger among
// the new ones. The wait lets a signal handler of the card itself finish first.
void ListFrame::_dropCard(QWidget *card)
{
    card->hide();
    card->deleteLater();
}

void ListFrame::_showMode()
{
    const bool loading = _model && _model->loading();
    const bool noShownRow = _model && _model->rowCount() == 0;
    const bool noRow = _layout.emptyFromLoader ? _model && _model->loader().rows().empty() : noShownRow;
    const bool empty = _empty && noRow && !loading;
    const bool placeholder = _loading && loading;
    // A search without a match under emptyFromLoader: the loader has rows and the model shows
    // none, so empty is false and blank is true.
    const bool blank = !empty && !placeholder && _layout.emptyFromLoader && noShownRow;
    // Exactly one of empty, placeholder, blank and list is true: empty excludes loading,
    // placeholder requires it, and the other two give way to both.
    const bool list = !empty && !placeholder && !blank;
    const bool table = _tableWanted();
    _table->setVisible(list && table);
    _cards->setVisible(list && !table);
    _blank->setVisible(blank);
    if (_empty)
        _empty->setVisible(empty);
    if (_loading)
        _loading->setVisible(placeholder);
    // By default the footer hides only with the empty panel. With footerAlways that panel does not
    // matter, and a model error hides the footer unless footerInError is set.
    _footerRow->setVisible(_layout.footerAlways ? _layout.footerInError || !(_model && _model->error()) : !empty);
    _fillShownCards();
}

void ListFrame::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    _showMode();
}

void ListFrame::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // The frame may be shown in another window than before, so the filter moves along with it.
    if (!_layout.cardColumnsFromWindow || window() == _window)
        return;
    if (_window)
        _window->removeEventFilter(this);
    _window = window();
    _window->installEventFilter(this);
    _showMode();
}

bool ListFrame::eventFilter(QObject *watched, QEvent *event)
{
    // The window can change width while the frame keeps its own, which resizeEvent would not
    // notice.
    if (watched == _window && event->type() == QEvent::Resize)
        _showMode();
    return QWidget::eventFilter(watched, event);
}
