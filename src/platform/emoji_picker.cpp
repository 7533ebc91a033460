/*
 * Builds the emoji panel around one table model, which _show() refills from the search matches,
 * else the recents, else the selected group. A chosen emoji goes through pick(), which moves it to
 * the front of the recents and stores them. Presses on the grid's viewport pass through
 * eventFilter() first; it notes the pressed position and times the long press, and the grid's
 * click handler then reads that state. Positions are flat indices, row times columns plus column,
 * used alike by the model, the hit test and the tone popup.
 */
#include "platform/emoji_picker.h"

#include "platform/material_icon.h"
#include "platform/navigator.h"
#include "shared/local/cache_helper.h"
#include "shared/network/color_manager.h"
#include "widgets/text/plain_label.h"

#include <QAbstractTableModel>
#include <QButtonGroup>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QStackedWidget>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

using namespace std::chrono_literals;

namespace {

QFont emojiFont(int pixelSize)
{
    QFont font(QStringLiteral("Noto Color Emoji"));
    font.setPixelSize(pixelSize);
    return font;
}

// The emoji as texts, made once for the run.
const std::vector<QString> &emojiTexts()
{
    // Keeps the order of EmojiSet::emojis(), so one index serves both the table and these texts.
    static const std::vector<QString> texts = [] {
        std::vector<QString> all;
        all.reserve(EmojiSet::emojis().size());
        for (const EmojiSet::Emoji &emoji : EmojiSet::emojis())
            all.push_back(QString::fromUtf8(emoji.text));
        return all;
    }();
    return texts;
}

} // namespace

// The shown emoji laid out row by row in a fixed number of columns.
class EmojiGridModel : public QAbstractTableModel {
public:
    EmojiGridModel(int columns, int emojiSize, QObject *parent)
        : QAbstractTableModel(parent), _columns(columns), _font(emojiFont(emojiSize))
    {
    }

    // Both lists must have the same length, as sources[i] belongs to items[i]. The whole model is
    // reset because the row count and all cells may change.
    void setItems(QStringList items, std::vector<int> sources)
    {
        beginResetModel();
        _items = std::move(items);
        _sources = std::move(sources);
        endResetModel();
    }
    const QStringList &items() const { return _items; }
    // The index in EmojiSet::emojis() of the shown item; -1 when it is not a base emoji.
    int source(int position) const
    {
        // Takes positions outside the items too: -1 from a press beside the cells, or a blank cell
        // at the end of the last row.
        return position >= 0 && std::size_t(position) < _sources.size() ? _sources[std::size_t(position)] : -1;
    }

    int rowCount(const QModelIndex &parent = {}) const override
    {
        // Rounds up so that a partly filled last row counts: 23 items in 10 columns give (23 + 9)
        // / 10 = 3 rows. A valid parent has no children in a table.
        return parent.isValid() ? 0 : int((_items.size() + _columns - 1) / _columns);
    }
    int columnCount(const QModelIndex &parent = {}) const override { return parent.isValid() ? 0 : _columns; }
    QVariant data(const QModelIndex &index, int role) const override
    {
        const int position = index.row() * _columns + index.column();
        // The last row can reach past the items: with 23 items in 10 columns, row 2, column 3 is
        // position 23 and stays blank.
        if (position >= _items.size())
            return {};
        switch (role) {
        case Qt::DisplayRole: return _items.at(position);
        case Qt::FontRole: return _font;
        case Qt::TextAlignmentRole: return int(Qt::AlignCenter);
        case Qt::ToolTipRole: {
            const int emoji = source(position);
            return emoji >= 0 ? QString::fromUtf8(EmojiSet::emojis()[std::size_t(emoji)].name) : QVariant();
        }
        default: return {};
        }
    }
    Qt::ItemFlags flags(const QModelIndex &index) const override
    {
        return index.row() * _columns + index.column() < _items.size() ? Qt::ItemIsEnabled : Qt::NoItemFlags;
    }

private:
    // Must be above zero, since rowCount() divides by it, and equal to the picker's own column
    // count, which turns cells into positions in the same way.
    int _columns;
    QFont _font;
    QStringList _items;
    std::vector<int> _sources;
};

EmojiPicker::EmojiPicker(Config config, QWidget *parent) : QWidget(parent), _config(config)
{
    setObjectName(QStringLiteral("emojiPicker"));
    // Without this a plain child widget does not paint the window colour set below.
    setAutoFillBackground(true);
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, QColor::fromRgba(0xFFF2F2F2));
    setPalette(palette);

    const Json::Value stored = CacheHelper::getData(QLatin1String(recentsKey));
    if (const Json::Array *list = stored.if_array()) {
        for (const Json::Value &item : *list) {
            // Entries that are not strings are skipped. A stored list longer than the limit loses
            // its oldest entries, as pick() puts the newest first.
            if (item.is_string() && _recents.size() < _config.recentsLimit)
                _recents.append(Json::toQString(item.get_string()));
        }
    }

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    _bar = new QWidget(this);
    _bar->setObjectName(QStringLiteral("emojiCategories"));
    auto *tabsRow = new QHBoxLayout(_bar);
    tabsRow->setContentsMargins(4, 0, 4, 0);
    tabsRow->setSpacing(0);
    // A button group is exclusive by default, so checking one tab unchecks the one before.
    _tabs = new QButtonGroup(this);
    const auto addTab = [&](QToolButton *tab, int id) {
        tab->setCheckable(true);
        tab->setAutoRaise(true);
        tab->setCursor(Qt::PointingHandCursor);
        tab->setFixedHeight(36);
        tab->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        tab->setStyleSheet(QStringLiteral("QToolButton { border: none; border-bottom: 2px solid transparent; }"
                                          "QToolButton:checked { border-bottom: 2px solid %1; }")
                               .arg(ColorManager::mainColor.name()));
        _tabs->addButton(tab, id);
        tabsRow->addWidget(tab);
    };
    auto *recentTab = new QToolButton(_bar);
    recentTab->setIcon(MaterialIcon::icon(MaterialIcon::schedule, 20, Qt::darkGray));
    recentTab->setToolTip(QStringLiteral("Recents"));
    addTab(recentTab, recentsTab);
    const std::span<const EmojiSet::Group> groups = EmojiSet::groups();
    for (std::size_t i = 0; i < groups.size(); ++i) {
        auto *tab = new QToolButton(_bar);
        // The group's first emoji serves as its label, so its first index must lie within the
        // emoji table.
        tab->setText(QString::fromUtf8(EmojiSet::emojis()[std::size_t(groups[i].first)].text));
        tab->setFont(emojiFont(18));
        tab->setToolTip(QString::fromUtf8(groups[i].name));
        // Id 0 belongs to the recents, so group 0 gets id 1; _show() takes the 1 off again.
        addTab(tab, int(i) + 1);
    }
    connect(_tabs, &QButtonGroup::idClicked, this, &EmojiPicker::selectTab);
    column->addWidget(_bar);

    _pages = new QStackedWidget(this);
    _grid = new QTableView(_pages);
    _grid->setObjectName(QStringLiteral("emojiGrid"));
    _model = new EmojiGridModel(_config.columns, _config.emojiSize, _grid);
    _grid->setModel(_model);
    _grid->horizontalHeader()->hide();
    _grid->verticalHeader()->hide();
    _grid->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    _grid->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    // The default emoji size of 28 gives rows 40 pixels high.
    _grid->verticalHeader()->setDefaultSectionSize(_config.emojiSize + 12);
    _grid->setShowGrid(false);
    _grid->setFrameShape(QFrame::NoFrame);
    _grid->setSelectionMode(QAbstractItemView::NoSelection);
    // A click on an emoji leaves the keyboard focus where it was, for instance in the search
    // field.
    _grid->setFocusPolicy(Qt::NoFocus);
    _grid->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    _grid->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    _grid->setStyleSheet(QStringLiteral("QTableView { background: transparent; }"));
    // An item view receives its mouse events on the viewport, so a filter on the grid itself would
    // miss them.
    _grid->viewport()->installEventFilter(this);
    connect(_grid, &QTableView::clicked, this, [this](const QModelIndex &index) {
        // The release that ends a long press can still count as a click on the same cell, which
        // would pick the base emoji as well.
        if (_longPressed)
            return;
        const int position = index.row() * _config.columns + index.column();
        // A click may land on a blank cell of the last row, which has no item behind it.
        if (position < _model->items().size())
            pick(_model->items().at(position));
    });
    _pages->addWidget(_grid);
    _noRecents = new PlainLabel(QStringLiteral("No Recents"), _pages);
    _noRecents->setObjectName(QStringLiteral("noRecents"));
    _noRecents->setAlignment(Qt::AlignCenter);
    QFont hint = _noRecents->font();
    hint.setPixelSize(20);
    _noRecents->setFont(hint);
    _noRecents->setStyleSheet(QStringLiteral("color: #000000;"));
    _pages->addWidget(_noRecents);
    column->addWidget(_pages, 1);

    _search = new QLineEdit(this);
    _search->setObjectName(QStringLiteral("emojiSearch"));
    _search->setPlaceholderText(QStringLiteral("Search"));
    _search->setClearButtonEnabled(true);
    _search->addAction(MaterialIcon::icon(MaterialIcon::search, 20, Qt::darkGray), QLineEdit::LeadingPosition);
    _search->setStyleSheet(QStringLiteral("QLineEdit#emojiSearch, QLineEdit#emojiSearch:focus { border: none;"
                                          " border-top: 1px solid #DDDDDD; border-radius: 0px; background: white;"
                                          " padding: 8px; }"));
    // selectTab() relies on this connection to refill the grid when it clears the search.
    connect(_search, &QLineEdit::textChanged, this, &EmojiPicker::_show);
    column->addWidget(_search);

    _longPress.setSingleShot(true);
    _longPress.setInterval(500ms);
    connect(&_longPress, &QTimer::timeout, this, [this] {
        _longPressed = true;
        showTones(_pressedAt);
    });

    // Must come last: it uses the tabs, the grid and the search field, and through _show() the
    // model and the pages.
    selectTab(recentsTab);
}

EmojiPicker::EmojiPicker(QWidget *parent) : EmojiPicker(Config(), parent) {}

EmojiPicker *EmojiPicker::openSheet(Navigator *navigator, int height)
{
    return openSheet(navigator, height, Config());
}

EmojiPicker *EmojiPicker::openSheet(Navigator *navigator, int height, Config config)
{
    auto *picker = new EmojiPicker(config);
    picker->setFixedHeight(height);
    RouteOptions options;
    options.kind = RouteKind::BottomSheet;
    navigator->open(picker, options);
    return picker;
}

int EmojiPicker::columns() const
{
    return _model->columnCount();
}

QStringList EmojiPicker::shown() const
{
    return _model->items();
}

// The tab must be 0 or a group's index plus 1, because _show() uses it to index the groups without
// a check.
void EmojiPicker::selectTab(int tab)
{
    _tab = tab;
    if (QAbstractButton *button = _tabs->button(tab))
        button->setChecked(true);
    _grid->scrollToTop();
    // Choosing a tab also ends a search. Clearing a filled field emits textChanged, which runs
    // _show(); an empty field would emit nothing, so the refill is then called directly.
    if (_search->text().isEmpty())
        _show();
    else
        _search->clear();
}

void EmojiPicker::_show()
{
    QStringList items;
    std::vector<int> sources;
    const std::vector<QString> &texts = emojiTexts();
    // Text made only of spaces counts as no search, in step with Search::find(), which trims its
    // query and finds nothing for a blank one.
    if (!_search->text().trimmed().isEmpty()) {
        sources = _finder.find(_search->text());
        items.reserve(qsizetype(sources.size()));
        for (const int index : sources)
            items.append(texts[std::size_t(index)]);
    } else if (_tab == recentsTab) {
        items = _recents;
        // Recents are kept as bare text and may be tone forms, so they carry no table index; -1
        // leaves them without a tooltip or tones.
        sources.assign(std::size_t(items.size()), -1);
    } else {
        // Tab 1 is group 0. A group with first 20 and count 3 adds the emoji 20, 21 and 22.
        const EmojiSet::Group &group = EmojiSet::groups()[std::size_t(_tab - 1)];
        for (int i = group.first; i < group.first + group.count; ++i) {
            items.append(texts[std::size_t(i)]);
            sources.push_back(i);
        }
    }
    // The items are copied, not moved, because the next line still tests them.
    _model->setItems(items, std::move(sources));
    // The label stands in only for an empty recents tab; a search without matches shows an empty
    // grid.
    const bool empty = _tab == recentsTab && _search->text().trimmed().isEmpty() && items.isEmpty();
    _pages->setCurrentWidget(empty ? static_cast<QWidget *>(_noRecents) : _grid);
}

QStringList EmojiPicker::tonesAt(int position) const
{
    QStringList found;
    const int emoji = _model->source(position);
    // Covers recents, blank cells and a press beside the cells.
    if (emoji < 0)
        return found;
    for (const EmojiSet::Tone &tone : EmojiSet::tonesOf(EmojiSet::emojis()[std::size_t(emoji)]))
        found.append(QString::fromUtf8(tone.text));
    return found;
}

QWidget *EmojiPicker::showTones(int position)
{
    const QStringList tones = tonesAt(position);
    // This also stops positions without an item, so the lookups by position below stay in range.
    if (tones.isEmpty())
        return nullptr;
    // A popup window closes on a press outside it and is then deleted, so the returned pointer
    // must not be used after it closes.
    auto *popup = new QFrame(this, Qt::Popup);
    popup->setObjectName(QStringLiteral("emojiTones"));
    popup->setAttribute(Qt::WA_DeleteOnClose);
    popup->setFrameShape(QFrame::StyledPanel);
    popup->setStyleSheet(QStringLiteral("#emojiTones { background: white; border: 1px solid #DDDDDD; }"));
    QStringList choices{_model->items().at(position)};
    choices += tones;
    // Forms for two people come after the five single tones and wrap below them.
    auto *grid = new QGridLayout(popup);
    grid->setContentsMargins(4, 4, 4, 4);
    grid->setSpacing(2);
    // The base and five tones fill the first row. Choice 8 goes to row 8 / 6 = 1, column 8 % 6 =
    // 2.
    constexpr int perRow = 6;
    for (int i = 0; i < choices.size(); ++i) {
        auto *choice = new QToolButton(popup);
        choice->setAutoRaise(true);
        choice->setText(choices.at(i));
        choice->setFont(emojiFont(_config.emojiSize));
        choice->setCursor(Qt::PointingHandCursor);
        // The emoji is captured by value because the list of choices is gone by the time of the
        // click. Closing only schedules the popup's deletion, so the handler can still go on to
        // pick().
        connect(choice, &QToolButton::clicked, this, [this, popup, emoji = choices.at(i)] {
            popup->close();
            pick(emoji);
        });
        grid->addWidget(choice, i / perRow, i % perRow);
    }
    const int columns = _config.columns;
    const QRect cell = _grid->visualRect(_model->index(position / columns, position % columns));
    // The height must be known before the move, which sets the popup's bottom edge on the cell's
    // top: a cell at 80 and a popup 50 high give 30 in the viewport. The point is then mapped to
    // the screen, as a popup is a window of its own.
    popup->adjustSize();
    popup->move(_grid->viewport()->mapToGlobal(QPoint(cell.left(), cell.top() - popup->height())));
    popup->show();
    return popup;
}

void EmojiPicker::pick(const QString &emoji)
{
    // Removing the emoji first keeps it in the list once; picking it again just moves it to the
    // front.
    _recents.removeAll(emoji);
    _recents.prepend(emoji);
    // With a limit of 28, a new emoji on a full list makes 29 and the oldest drops off the end.
    while (_recents.size() > _config.recentsLimit)
        _recents.removeLast();
    _saveRecents();
    // Other tabs and search results do not depend on the recents, so they need no refill.
    if (_tab == recentsTab && _search->text().trimmed().isEmpty())
        _show();
    emit emojiSelected(emoji);
}

void EmojiPicker::_saveRecents()
{
    Json::Array list;
    // Saved newest first, the order in which the constructor reads them back.
    for (const QString &emoji : std::as_const(_recents))
        list.push_back(Json::fromQString(emoji));
    CacheHelper::saveData(QLatin1String(recentsKey), std::move(list));
}

// Gives -1 beside the cells. A blank cell still has a valid index, so the result can be past the
// last item and callers must allow for that.
int EmojiPicker::_positionAt(const QPoint &viewportPoint) const
{
    const QModelIndex index = _grid->indexAt(viewportPoint);
    return index.isValid() ? index.row() * _config.columns + index.column() : -1;
}

bool EmojiPicker::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == _grid->viewport()) {
        if (event->type() == QEvent::MouseButtonPress) {
            const auto *press = static_cast<QMouseEvent *>(event);
            _pressedAt = _positionAt(press->position().toPoint());
            // Cleared on a new press; otherwise the click after a long press would be ignored too.
            _longPressed = false;
            if (press->button() == Qt::RightButton) {
                showTones(_pressedAt);
                // Consumes the press, so the grid does not handle the right button as well.
                return true;
            }
            if (press->button() == Qt::LeftButton)
                _longPress.start();
        } else if (event->type() == QEvent::MouseButtonRelease) {
            // A release within 500 ms stops the timer, leaving an ordinary click for the grid to
            // report.
            _longPress.stop();
        }
    }
    return QWidget::eventFilter(watched, event);
}
