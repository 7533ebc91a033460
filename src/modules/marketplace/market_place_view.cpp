/*
 * Draws the marketplace screen: a search and filter header, a results line and a body that shows
 * progress, an error, an empty notice or a grid of product cards, with a separate page when the
 * marketplace is disabled. The view model holds rows, filters and sort; the controls call into it,
 * and its changed signal runs MarketPlaceView::_redraw, which picks the body and passes the shown
 * row numbers to MarketPlaceGrid. The grid places its cards by hand and keeps those it can between
 * redraws. Scrolling near the end asks the model for more rows, and the sort sheet hands its
 * choice back through a callback. The widgets have to exist before the first _redraw, and the
 * signals are connected before the first load starts.
 */
#include "modules/marketplace/market_place_view.h"

#include "core/translations/app_translations.h"
#include "modules/marketplace/market_place_details.h"
#include "modules/marketplace/product_card.h"
#include "platform/app_session.h"
#include "platform/device_feedback.h"
#include "platform/material_icon.h"
#include "platform/navigator.h"
#include "platform/progress_circle.h"
#include "shared/components/app_bars/custom_screen_bar.h"
#include "shared/components/navigation.h"
#include "shared/components/screen_drawers.h"
#include "shared/network/color_manager.h"
#include "widgets/text/plain_label.h"

#include <QGraphicsDropShadowEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

using namespace std::chrono_literals;

// Glyphs of the Material Icons font that only these screens draw.
namespace glyph {
constexpr auto history = MaterialIcon::Glyph(0xe889);
constexpr auto newReleases = MaterialIcon::Glyph(0xe031);
constexpr auto restartAlt = MaterialIcon::Glyph(0xf053);
constexpr auto sort = MaterialIcon::Glyph(0xe164);
constexpr auto sortByAlpha = MaterialIcon::Glyph(0xe053);
constexpr auto storefront = MaterialIcon::Glyph(0xea12);
} // namespace glyph

namespace {

QString translated(const char *key)
{
    return AppTranslations::tr(QLatin1String(key));
}

// QColor's constructor from a plain number ignores the top byte and gives an opaque colour, so
// changing FF here would not make these translucent; that takes QColor::fromRgba.
const QColor dark(0xFF1B1642u);
const QColor grey(0xFF757575u);

// The size is in pixels and the weight is a QFont::Weight number. The colour goes through the
// style sheet as #AARRGGBB, so its alpha survives.
QLabel *textLabel(const QString &text, int size, int weight, const QColor &color, QWidget *parent = nullptr)
{
    auto *label = new PlainLabel(text, parent);
    QFont font = label->font();
    font.setPixelSize(size);
    font.setWeight(QFont::Weight(weight));
    label->setFont(font);
    label->setStyleSheet(QStringLiteral("color: %1;").arg(color.name(QColor::HexArgb)));
    return label;
}

// An icon in a tinted disc.
QLabel *disc(MaterialIcon::Glyph glyph, const QColor &ground, const QColor &color)
{
    QLabel *icon = MaterialIcon::label(glyph, 48, color);
    icon->setFixedSize(96, 96);
    icon->setAlignment(Qt::AlignCenter);
    // The radius is half the fixed 96 pixel side, which is what makes the square a circle; change
    // the two together.
    icon->setStyleSheet(QStringLiteral("background: %1; border-radius: 48px;").arg(ground.name(QColor::HexArgb)));
    return icon;
}

// The glyph is kept as a number in a property, -1 for none, because paintChip has to draw the icon
// again whenever the ink colour changes.
QPushButton *chipButton(const QString &text, std::optional<MaterialIcon::Glyph> glyph, const QString &name)
{
    auto *chip = new QPushButton(text);
    chip->setObjectName(name);
    chip->setCursor(Qt::PointingHandCursor);
    chip->setProperty("glyph", glyph ? int(*glyph) : -1);
    return chip;
}

// A chip drawn filled in the dark colour while selected, red for a warning one.
void paintChip(QPushButton *chip, bool selected, bool red = false)
{
    // Red wins for the ink but selected wins for ground and line, so a chip that was both would
    // show red text on the dark fill. The reset chip is painted red and unselected.
    const QColor ink = red ? QColor(ColorManager::red) : selected ? QColor(Qt::white) : dark;
    const QString ground = selected ? dark.name() : red ? QStringLiteral("#FEF2F2") : QStringLiteral("#F3F4F6");
    const QString line = selected ? dark.name() : red ? QStringLiteral("#FCA5A5") : QStringLiteral("#E5E7EB");
    chip->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: %2; border: 1px solid %3; border-radius: "
                                       "16px; padding: 6px 12px; font-size: 13px; }")
                            .arg(ground, ink.name(), line));
    // Needs a chip made by chipButton: on a button without the property toInt gives 0, which
    // passes the test below and would set an icon for glyph 0.
    const int glyph = chip->property("glyph").toInt();
    if (glyph >= 0)
        chip->setIcon(MaterialIcon::icon(MaterialIcon::Glyph(glyph), 16, ink));
    chip->setProperty("selected", selected);
}

// Stacks the parts between two equal stretches. The 12 pixel gap also follows the last part, so
// the visible group sits about 6 pixels above the exact middle. The parts become children of the
// panel through its layout.
QWidget *centred(std::initializer_list<QWidget *> parts, QWidget *parent = nullptr)
{
    auto *panel = new QWidget(parent);
    auto *column = new QVBoxLayout(panel);
    column->addStretch(1);
    for (QWidget *part : parts) {
        column->addWidget(part, 0, Qt::AlignHCenter);
        column->addSpacing(12);
    }
    column->addStretch(1);
    return panel;
}

} // namespace

// ---- the grid ----

MarketPlaceGrid::MarketPlaceGrid(CardMaker makeCard, QWidget *parent)
    : QScrollArea(parent), _makeCard(std::move(makeCard)), _content(new QWidget), _more(new ProgressCircle(24, 3))
{
    setObjectName(QStringLiteral("marketPlaceGrid"));
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The content does not follow the viewport's size by itself; _place sets its width and height
    // after each change.
    setWidgetResizable(false);
    _content->setObjectName(QStringLiteral("marketPlaceGridContent"));
    _more->setParent(_content);
    _more->hide();
    setWidget(_content);
}

// The bounds are exclusive: 1200 gives 4 columns, 1201 gives 5, 900 gives 2 and 600 gives 1. No
// width gives 3.
int MarketPlaceGrid::columnsFor(int width)
{
    if (width > 1200)
        return 5;
    if (width > 900)
        return 4;
    if (width > 600)
        return 2;
    return 1;
}

// Geometry of one cell, counted row by row from the measures of the last layout. With 4 columns
// index 6 lands in column 6 % 4 = 2 of row 6 / 4 = 1. An index one past the last card is valid and
// gives the cell of the progress circle.
QRect MarketPlaceGrid::_cell(std::size_t index) const
{
    const int columns = std::max(1, _laidColumns);
    // What the two paddings and the gaps between columns leave is shared out in whole pixels, so a
    // remainder stays at the right. The lower bounds of 1 prevent a division by zero and a width
    // below one pixel in a very narrow viewport.
    const int tileWidth = std::max(1, (_laidWidth - 2 * padding - (columns - 1) * gap) / columns);
    const int column = int(index % std::size_t(columns));
    const int row = int(index / std::size_t(columns));
    return {padding + column * (tileWidth + gap), padding + row * (tileHeight + gap), tileWidth, tileHeight};
}

// Positions the cards from the given index on, then the progress circle, and sizes the content.
// Passing _cards.size() moves no card but still updates the circle and the height.
void MarketPlaceGrid::_place(std::size_t from)
{
    for (std::size_t i = from; i < _cards.size(); ++i)
        _cards[i]->setGeometry(_cell(i));
    // The circle takes up a cell of its own behind the last card. isVisibleTo asks whether it is
    // shown within the content, which holds even while the grid is on a hidden page of the stack;
    // isVisible would say no there.
    const std::size_t cells = _cards.size() + (_more->isVisibleTo(_content) ? 1 : 0);
    if (_more->isVisibleTo(_content)) {
        const QRect cell = _cell(_cards.size());
        _more->move(cell.center() - QPoint(_more->width() / 2, _more->height() / 2));
    }
    const int columns = std::max(1, _laidColumns);
    // Rounds up to whole rows: 9 cells in 4 columns give (9 + 3) / 4 = 3 rows.
    const int rows = int((cells + std::size_t(columns) - 1) / std::size_t(columns));
    const int height = rows > 0 ? 2 * padding + rows * tileHeight + (rows - 1) * gap : 2 * padding;
    // At least one pixel taller than the viewport, so that the vertical bar has a range even with
    // few cards. MarketPlaceView::_onScroll ignores a bar whose maximum is 0, and more rows could
    // then not be asked for by scrolling.
    _content->resize(viewport()->width(), std::max(height, viewport()->height() + 1));
}

// Brings the cards in line with the row numbers, reusing what it can. From drawn rows 0, 1, 2 the
// list 0, 1 deletes the last card, 0, 1, 2, 3 makes one more, and 2, 1, 0 makes them all again. A
// card is matched by its row number alone, so the caller must pass rebuild when the data or the
// style behind the numbers has changed.
void MarketPlaceGrid::showRows(const std::vector<std::size_t> &rows, bool rebuild)
{
    // Rows appended, or the last ones taken away: the cards in front stay.
    if (!rebuild && rows.size() < _rows.size() && std::equal(rows.begin(), rows.end(), _rows.begin())) {
        for (std::size_t i = rows.size(); i < _cards.size(); ++i)
            delete _cards[i];
        _cards.resize(rows.size());
        _rows = rows;
        _place(_cards.size());
        return;
    }
    // An unchanged list also counts as appended: no card is made or deleted, and the content is
    // measured again.
    const bool appended =
        !rebuild && rows.size() >= _rows.size() && std::equal(_rows.begin(), _rows.end(), rows.begin());
    std::size_t from = _rows.size();
    if (!appended) {
        for (QWidget *card : _cards)
            delete card;
        _cards.clear();
        from = 0;
    }
    _laidColumns = columns();
    _laidWidth = viewport()->width();
    for (std::size_t i = from; i < rows.size(); ++i) {
        QWidget *card = _makeCard(rows[i]);
        card->setParent(_content);
        _cards.push_back(card);
    }
    _rows = rows;
    _place(from);
    // A child added to a parent that is already on screen stays hidden until shown. Doing it after
    // _place means that a new card first appears in its own cell.
    for (std::size_t i = from; i < _cards.size(); ++i)
        _cards[i]->show();
}

// The cards stay where they are; the content may grow or shrink by a row, since the circle counts
// as a cell.
void MarketPlaceGrid::setLoadingMore(bool loading)
{
    _more->setVisible(loading);
    _place(_cards.size());
}

QWidget *MarketPlaceGrid::loadingCell() const
{
    return _more->isVisibleTo(_content) ? _more : nullptr;
}

void MarketPlaceGrid::resizeEvent(QResizeEvent *event)
{
    QScrollArea::resizeEvent(event);
    if (columns() == _laidColumns && viewport()->width() == _laidWidth)
        return;
    // Stored before _place, because resizing the content can show or hide the vertical bar and so
    // bring another resize event. That event then compares against the current measures and stops
    // when nothing differs.
    _laidColumns = columns();
    _laidWidth = viewport()->width();
    _place(0);
}

// ---- the sort sheet ----

namespace {

struct SortLine {
    SortOption option;
    const char *label;
    MaterialIcon::Glyph glyph;
};

// The order here is the order on the sheet, and _redraw pairs entry i with button i of _lines. The
// constructor fills _lines from this table, so an added entry needs no other list.
constexpr SortLine sortLines[] = {
    {SortOption::priceLowToHigh, "Price: Low to High", MaterialIcon::arrowUpward},
    {SortOption::priceHighToLow, "Price: High to Low", MaterialIcon::arrowDownward},
    {SortOption::nameAZ, "Name: A to Z", glyph::sortByAlpha},
    {SortOption::nameZA, "Name: Z to A", glyph::sortByAlpha},
    {SortOption::dateNewest, "Date: Newest First", glyph::newReleases},
    {SortOption::dateOldest, "Date: Oldest First", glyph::history},
};

} // namespace

SortOptionsBottomSheet::SortOptionsBottomSheet(std::function<void(SortOption)> onSelected, SortOption selected,
                                               TimerSource *timers, QWidget *parent)
    : QWidget(parent), _onSelected(std::move(onSelected)), _selected(selected), _timers(timers)
{
    setObjectName(QStringLiteral("SortOptionsBottomSheet"));
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(QStringLiteral("#SortOptionsBottomSheet { background: white; border-top-left-radius: 20px; "
                                 "border-top-right-radius: 20px; }"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(16, 16, 16, 16);
    column->setSpacing(4);
    auto *titleRow = new QHBoxLayout;
    titleRow->addWidget(textLabel(QStringLiteral("Sort By"), 18, QFont::Bold, dark));
    titleRow->addStretch(1);
    auto *close = new QToolButton;
    close->setObjectName(QStringLiteral("closeSortSheet"));
    close->setIcon(MaterialIcon::icon(MaterialIcon::close, 22, dark));
    close->setAutoRaise(true);
    // The navigator is looked up at the press, not in the constructor: open builds the sheet first
    // and hands it to the navigator afterwards.
    connect(close, &QToolButton::clicked, this, [this] {
        if (Navigator *navigator = Navigator::of(this))
            navigator->close(this);
    });
    titleRow->addWidget(close);
    column->addLayout(titleRow);
    for (const SortLine &entry : sortLines) {
        auto *line = new QPushButton(QString::fromLatin1(entry.label));
        line->setObjectName(QStringLiteral("sortLine"));
        line->setCursor(Qt::PointingHandCursor);
        line->setProperty("option", int(entry.option));
        const SortOption option = entry.option;
        connect(line, &QPushButton::clicked, this, [this, option] { _choose(option); });
        column->addWidget(line);
        _lines.push_back(line);
    }
    _redraw();
}

SortOptionsBottomSheet::~SortOptionsBottomSheet() = default;

QString SortOptionsBottomSheet::label(SortOption option)
{
    for (const SortLine &entry : sortLines) {
        if (entry.option == option)
            return QString::fromLatin1(entry.label);
    }
    return {};
}

QPushButton *SortOptionsBottomSheet::line(SortOption option) const
{
    for (QPushButton *line : _lines) {
        if (line->property("option").toInt() == int(option))
            return line;
    }
    return nullptr;
}

// Writes label, tick, icon and style of each line anew from _selected. The label comes from the
// table and not from the button, so ticks do not pile up on repeated calls.
void SortOptionsBottomSheet::_redraw()
{
    const QColor primary = ColorManager::mainColor;
    for (std::size_t i = 0; i < _lines.size(); ++i) {
        QPushButton *line = _lines[i];
        const bool chosen = sortLines[i].option == _selected;
        const QColor ink = chosen ? primary : dark;
        line->setIcon(MaterialIcon::icon(sortLines[i].glyph, 20, ink));
        line->setText(QString::fromLatin1(sortLines[i].label) + (chosen ? QStringLiteral("   \u2713") : QString()));
        line->setProperty("selected", chosen);
        line->setStyleSheet(QStringLiteral("QPushButton { text-align: left; border: none; padding: 12px 8px; "
                                           "font-size: 14px; color: %1; font-weight: %2; background: transparent; }"
                                           "QPushButton:hover { background: #F3F4F6; }")
                                .arg(ink.name(), chosen ? QStringLiteral("600") : QStringLiteral("400")));
    }
}

// Marks the line, reports the choice, then closes the sheet after 200 ms, which leaves the new
// tick on screen for that time. The choice takes effect through the callback and does not wait for
// the closing.
void SortOptionsBottomSheet::_choose(SortOption option)
{
    _selected = option;
    _redraw();
    if (_onSelected)
        _onSelected(option);
    TimerSource &timers = _timers ? *_timers : TimerSource::system();
    // The sheet may be closed by its button and destroyed before the timer fires, so the callback
    // holds a guarded pointer and does nothing when it has become null.
    const QPointer<SortOptionsBottomSheet> self(this);
    _closing = timers.startSingleShot(200ms, [self] {
        if (!self)
            return;
        if (Navigator *navigator = Navigator::of(self))
            navigator->close(self);
    });
}

// Gives null when the context has no navigator. That is checked before the sheet is made, so no
// ownerless widget is left behind; the callback is then never called.
SortOptionsBottomSheet *SortOptionsBottomSheet::open(QWidget *context, std::function<void(SortOption)> onSelected,
                                                     SortOption selected, TimerSource *timers)
{
    Navigator *navigator = Navigator::of(context);
    if (!navigator)
        return nullptr;
    auto *sheet = new SortOptionsBottomSheet(std::move(onSelected), selected, timers);
    RouteOptions options;
    options.kind = RouteKind::BottomSheet;
    navigator->open(sheet, options);
    return sheet;
}

// ---- the screen ----

MarketPlaceView::MarketPlaceView(TimerSource *timers, std::function<QDateTime()> now, QWidget *parent)
    : QWidget(parent), _viewModel(new MarketPlaceViewModel(std::move(now), this)), _timers(timers),
      _debouncer(3000, timers)
{
    setObjectName(QStringLiteral("MarketPlaceView"));
    setAutoFillBackground(true);
    AppSession::instance().setCurrentPage(routeName);

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    _appBar = new CustomScreenBar(icon, Json::Value(), {}, false, {}, AppSession::instance().notificationCount(), this);
    hostDrawers(this, _appBar, routeName);
    column->addWidget(_appBar);

    // Two stacks are nested: this one switches between the disabled notice and the main page, so
    // the notice hides the header too. The inner _content switches between loading, error, empty
    // and grid beneath the header.
    _pages = new QStackedWidget(this);
    column->addWidget(_pages, 1);
    _disabled = _buildDisabled();
    _pages->addWidget(_disabled);

    _main = new QWidget;
    auto *mainColumn = new QVBoxLayout(_main);
    mainColumn->setContentsMargins(0, 0, 0, 0);
    mainColumn->setSpacing(0);
    mainColumn->addWidget(_buildHeader());

    _resultsRow = new QWidget;
    auto *resultsLine = new QHBoxLayout(_resultsRow);
    resultsLine->setContentsMargins(16, 8, 16, 0);
    _results = textLabel({}, 13, QFont::Medium, grey);
    _results->setObjectName(QStringLiteral("resultsLine"));
    resultsLine->addWidget(_results);
    resultsLine->addStretch(1);
    _clearResults = new QPushButton(MaterialIcon::icon(MaterialIcon::refresh, 16, ColorManager::mainColor),
                                    translated("Resources.Actions.clear"));
    _clearResults->setObjectName(QStringLiteral("clearResults"));
    _clearResults->setFlat(true);
    connect(_clearResults, &QPushButton::clicked, this, [this] { _viewModel->resetFilters(); });
    resultsLine->addWidget(_clearResults);
    mainColumn->addWidget(_resultsRow);

    _content = new QStackedWidget;
    auto *circle = new ProgressCircle(36, 4);
    auto *ring = new QWidget;
    ring->setFixedSize(72, 72);
    ring->setStyleSheet(QStringLiteral("background: #EEEEEE; border-radius: 36px;"));
    auto *ringLayout = new QVBoxLayout(ring);
    ringLayout->addWidget(circle, 0, Qt::AlignCenter);
    _loading = centred({ring});
    _loading->setObjectName(QStringLiteral("loadingPanel"));
    _content->addWidget(_loading);

    _tryAgain = new QPushButton(MaterialIcon::icon(MaterialIcon::refresh, 18, Qt::white),
                                translated("Resources.Actions.try_again"));
    _tryAgain->setObjectName(QStringLiteral("tryAgain"));
    _tryAgain->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: white; border-radius: 8px; "
                                            "padding: 10px 20px; font-size: 14px; }")
                                 .arg(QColor(ColorManager::mainColor).name()));
    connect(_tryAgain, &QPushButton::clicked, this, &MarketPlaceView::reload);
    _error = centred({disc(MaterialIcon::errorOutline, QColor(0xFFFEE2E2u), QColor(ColorManager::red)), _tryAgain});
    _error->setObjectName(QStringLiteral("errorPanel"));
    _content->addWidget(_error);

    auto *clearAll = new QPushButton(QStringLiteral("Clear All Filters"));
    clearAll->setObjectName(QStringLiteral("clearAllFilters"));
    clearAll->setStyleSheet(QStringLiteral("QPushButton { background: transparent; color: %1; border: 1px solid %1; "
                                           "border-radius: 8px; padding: 8px 16px; }")
                                .arg(QColor(ColorManager::mainColor).name()));
    connect(clearAll, &QPushButton::clicked, this, [this] { _viewModel->resetFilters(); });
    _empty =
        centred({disc(MaterialIcon::searchOff, QColor(0xFFF3F4F6u), grey),
                 textLabel(QStringLiteral("No items found"), 18, QFont::DemiBold, dark),
                 textLabel(QStringLiteral("Try adjusting your search or filters"), 14, QFont::Normal, grey), clearAll});
    _empty->setObjectName(QStringLiteral("emptyPanel"));
    _content->addWidget(_empty);

    // Makes the card for a row number of the view model, not for a position on screen. The card is
    // built from _drawnConfiguration, so _redraw has to store the new configuration before it
    // calls showRows. The press handler keeps just the number and reads the row when pressed.
    _grid = new MarketPlaceGrid([this](std::size_t row) -> QWidget * {
        const QPointer<MarketPlaceView> screen(this);
        return new ProductCard(_viewModel->rows[row].get_object(), _drawnConfiguration, [screen, row] {
            if (screen)
                screen->_openItem(row);
        });
    });
    connect(_grid->verticalScrollBar(), &QScrollBar::valueChanged, this, &MarketPlaceView::_onScroll);
    _content->addWidget(_grid);
    mainColumn->addWidget(_content, 1);
    _pages->addWidget(_main);

    connect(_viewModel, &MarketPlaceViewModel::changed, this, &MarketPlaceView::_redraw);
    connect(_viewModel, &MarketPlaceViewModel::searchFocusReleased, this, [this] { _search->clearFocus(); });
    // Carries changes made by the model, such as a cleared search, into the line edit. While the
    // user types both texts are already equal; the test then skips setText, which would move the
    // cursor to the end. setText does not emit textEdited, so the search is not started again from
    // here.
    connect(_viewModel->searchController, &TextEditingController::textChanged, this, [this](const QString &text) {
        if (_search->text() != text)
            _search->setText(text);
    });
    // Shows a first state from the model before any answer has arrived. It touches the header,
    // both stacks and the grid, so it must stay behind their construction, and the load behind the
    // connections above.
    _redraw();
    _viewModel->loadingData(QPointer<QObject>(this));
}

// Stops a waiting search before the model is disposed of. The guarded pointer in its callback
// would not help here, as it is still set while this body runs. The model itself is a child object
// and is deleted later by the base class.
MarketPlaceView::~MarketPlaceView()
{
    _debouncer.cancel();
    _viewModel->dispose();
}

QWidget *MarketPlaceView::_buildDisabled()
{
    auto *text =
        textLabel(QStringLiteral("The marketplace is currently not available. Please contact support for assistance."),
                  14, QFont::Normal, grey);
    text->setWordWrap(true);
    text->setAlignment(Qt::AlignCenter);
    text->setMaximumWidth(320);
    // The product has no support channel to open.
    auto *support =
        new QPushButton(MaterialIcon::icon(MaterialIcon::supportAgent, 18, grey), QStringLiteral("Contact Support"));
    support->setObjectName(QStringLiteral("contactSupport"));
    support->setEnabled(false);
    support->setStyleSheet(QStringLiteral("QPushButton { background: transparent; color: #9E9E9E; border: 1px solid "
                                          "#BDBDBD; border-radius: 8px; padding: 8px 16px; }"));
    QWidget *panel = centred({disc(glyph::storefront, QColor(0xFFEEEEEEu), grey),
                              textLabel(QStringLiteral("Marketplace Disabled"), 20, QFont::Bold, dark), text, support});
    panel->setObjectName(QStringLiteral("disabledPanel"));
    return panel;
}

QWidget *MarketPlaceView::_buildHeader()
{
    auto *header = new QWidget;
    header->setObjectName(QStringLiteral("marketPlaceHeader"));
    header->setAttribute(Qt::WA_StyledBackground);
    header->setStyleSheet(QStringLiteral("#marketPlaceHeader { background: white; }"));
    auto *shadow = new QGraphicsDropShadowEffect(header);
    shadow->setBlurRadius(6);
    shadow->setOffset(0, 2);
    shadow->setColor(QColor(0, 0, 0, 20));
    header->setGraphicsEffect(shadow);
    auto *column = new QVBoxLayout(header);
    column->setContentsMargins(16, 12, 16, 12);
    column->setSpacing(8);

    auto *searchRow = new QHBoxLayout;
    _search = new QLineEdit;
    _search->setObjectName(QStringLiteral("marketPlaceSearch"));
    _search->setPlaceholderText(translated("Models.Ticket.text_search"));
    _search->addAction(MaterialIcon::icon(MaterialIcon::search, 20, grey), QLineEdit::LeadingPosition);
    _search->setStyleSheet(QStringLiteral("QLineEdit { border: 1px solid #E5E7EB; border-radius: 12px; padding: 10px; "
                                          "background: #F9FAFB; font-size: 14px; }"));
    // textEdited reports typing but not setText. The controller gets the text at once, while the
    // search goes through the debouncer and reads the field when it runs, so it uses the text as
    // it is then and not as it was at this keystroke.
    connect(_search, &QLineEdit::textEdited, this, [this](const QString &text) {
        if (_viewModel->searchController)
            _viewModel->searchController->setText(text);
        const QPointer<MarketPlaceView> self(this);
        _debouncer.run([self] {
            if (self)
                self->_viewModel->onSearchChanged(self->_search->text());
        });
    });
    searchRow->addWidget(_search, 1);
    _clearSearch = new QToolButton;
    _clearSearch->setObjectName(QStringLiteral("clearSearch"));
    _clearSearch->setIcon(MaterialIcon::icon(MaterialIcon::close, 20, grey));
    _clearSearch->setAutoRaise(true);
    connect(_clearSearch, &QToolButton::clicked, this, [this] { _viewModel->clearSearch(); });
    searchRow->addWidget(_clearSearch);
    // The desktop's pull-down reload.
    _refresh = new QToolButton;
    _refresh->setObjectName(QStringLiteral("refresh"));
    _refresh->setToolTip(QStringLiteral("Refresh"));
    _refresh->setIcon(MaterialIcon::icon(MaterialIcon::refresh, 22, dark));
    _refresh->setAutoRaise(true);
    connect(_refresh, &QToolButton::clicked, this, &MarketPlaceView::reload);
    searchRow->addWidget(_refresh);
    column->addLayout(searchRow);
    auto *hint = textLabel(translated("Models.Service.product") + QStringLiteral(" - ") +
                               translated("Resources.Labels.services"),
                           11, QFont::Normal, grey);
    hint->setObjectName(QStringLiteral("searchHint"));
    column->addWidget(hint);

    auto *chipsHolder = new QWidget;
    auto *chips = new QHBoxLayout(chipsHolder);
    chips->setContentsMargins(0, 0, 0, 0);
    chips->setSpacing(8);
    QPushButton *sort = chipButton(translated("Models.Ticket.sort_by"), glyph::sort, QStringLiteral("sortChip"));
    paintChip(sort, false);
    connect(sort, &QPushButton::clicked, this, &MarketPlaceView::openSortSheet);
    chips->addWidget(sort);
    _resetChip = chipButton(translated("Resources.Actions.reset"), glyph::restartAlt, QStringLiteral("resetChip"));
    paintChip(_resetChip, false, true);
    connect(_resetChip, &QPushButton::clicked, this, [this] { _viewModel->resetFilters(); });
    chips->addWidget(_resetChip);
    _productChip = chipButton(translated("Models.Service.product"), std::nullopt, QStringLiteral("productChip"));
    connect(_productChip, &QPushButton::clicked, this,
            [this] { _viewModel->toggleTypeFilter(QStringLiteral("Product")); });
    chips->addWidget(_productChip);
    _serviceChip = chipButton(translated("Resources.Labels.services"), std::nullopt, QStringLiteral("serviceChip"));
    connect(_serviceChip, &QPushButton::clicked, this,
            [this] { _viewModel->toggleTypeFilter(QStringLiteral("Service")); });
    chips->addWidget(_serviceChip);
    _stockChip = chipButton(translated("Resources.Selects.in_stock"), std::nullopt, QStringLiteral("stockChip"));
    connect(_stockChip, &QPushButton::clicked, this, [this] { _viewModel->toggleStockFilter(); });
    chips->addWidget(_stockChip);
    chips->addStretch(1);
    auto *chipScroll = new QScrollArea;
    chipScroll->setFrameShape(QFrame::NoFrame);
    chipScroll->setWidgetResizable(true);
    chipScroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    chipScroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    chipScroll->setWidget(chipsHolder);
    // The second selector reaches the viewport's direct child, the chips' holder, and lets the
    // header's white show through. The chips lie one level deeper and keep the look paintChip
    // gives them.
    chipScroll->setStyleSheet(
        QStringLiteral("QScrollArea, QScrollArea > QWidget > QWidget { background: transparent; }"));
    // Taken after the chips are in the layout; before that the holder's size hint would lack their
    // height.
    chipScroll->setFixedHeight(chipsHolder->sizeHint().height() + 4);
    column->addWidget(chipScroll);

    _removableRow = new QWidget;
    _removableChips = new QHBoxLayout(_removableRow);
    _removableChips->setContentsMargins(0, 0, 0, 0);
    _removableChips->setSpacing(8);
    column->addWidget(_removableRow);
    return header;
}

// Looks through all descendants by object name, such as "sortChip" or "stockChip", and gives null
// when no button has that name.
QPushButton *MarketPlaceView::chip(const QString &name) const
{
    return findChild<QPushButton *>(name);
}

// Relies on _redraw clearing the names of discarded chips: these remain children until the event
// loop deletes them and would be found here otherwise.
QList<QPushButton *> MarketPlaceView::removableChips() const
{
    return _removableRow->findChildren<QPushButton *>(QStringLiteral("removableChip"));
}

// Just 1 takes the singular label; 0 takes the plural like 2 and above.
QString MarketPlaceView::resultsText(int count)
{
    return QString::number(count) + QLatin1Char(' ') +
           (count == 1 ? translated("Models.CustomerInvoiceTemplate.item")
                       : translated("Models.AccountingPatchExpenseTransactions.items"));
}

// Rebuilds what is on screen from the model's present state, and can be called at any time after
// construction.
void MarketPlaceView::_redraw()
{
    MarketPlaceViewModel &model = *_viewModel;
    // The order decides. Until enabledKnown is set the enabled flag is not consulted, so the
    // disabled notice does not flash up at the start. Loading hides the body just while there are
    // no rows: a reload over 20 rows leaves the grid up if some are shown and there is no error.
    // An error hides rows that are already there.
    if (!model.enabledKnown)
        _body = Body::loading;
    else if (!model.isMarketPlaceEnabled)
        _body = Body::disabled;
    else if (model.isLoading && model.rows.empty())
        _body = Body::loading;
    else if (model.hasError)
        _body = Body::error;
    else if (model.shownCount() > 0)
        _body = Body::grid;
    else
        _body = Body::empty;

    _pages->setCurrentWidget(_body == Body::disabled ? _disabled : _main);
    const bool filtered = model.hasActiveFilters();
    _resetChip->setVisible(filtered);
    paintChip(_productChip, model.selectedType == QLatin1String("Product"));
    paintChip(_serviceChip, model.selectedType == QLatin1String("Service"));
    paintChip(_stockChip, model.selectedStockStatus == QLatin1String("in_stock"));
    _clearSearch->setVisible(!model.searchQuery.isEmpty());

    // The removable chips of the active filters.
    while (QLayoutItem *item = _removableChips->takeAt(0)) {
        // A chip may be the button whose press is being handled.
        if (QWidget *chip = item->widget()) {
            // Deletion waits for the event loop, so the chip is hidden now and loses its name,
            // which keeps it out of removableChips.
            chip->hide();
            chip->setObjectName(QString());
            chip->deleteLater();
        }
        // Deletes the layout's item, which takeAt has handed over, and not the widget. The
        // trailing stretch has an item without a widget, hence the test above.
        delete item;
    }
    const auto removable = [this](const QString &text, std::function<void()> remove) {
        auto *chip = new QPushButton(text);
        chip->setObjectName(QStringLiteral("removableChip"));
        chip->setCursor(Qt::PointingHandCursor);
        // Right to left puts the close icon behind the text instead of in front of it.
        chip->setLayoutDirection(Qt::RightToLeft);
        chip->setIcon(MaterialIcon::icon(MaterialIcon::close, 14, ColorManager::mainColor));
        chip->setStyleSheet(QStringLiteral("QPushButton { background: #EEF0FF; color: %1; border: none; "
                                           "border-radius: 14px; padding: 4px 10px; font-size: 12px; }")
                                .arg(QColor(ColorManager::mainColor).name()));
        connect(chip, &QPushButton::clicked, this, std::move(remove));
        _removableChips->addWidget(chip);
    };
    // The filter value is the last part of the translation key: "in_stock" gives
    // "Resources.Selects.in_stock".
    if (model.selectedStockStatus != MarketPlaceViewModel::all)
        removable(AppTranslations::tr(QStringLiteral("Resources.Selects.") + model.selectedStockStatus),
                  [this] { _viewModel->removeStockStatusFilter(); });
    // The key is built from the type in lower case with an "s": "Product" gives
    // "Resources.Labels.products". A new type needs a label under such a key.
    if (model.selectedType != MarketPlaceViewModel::all)
        removable(
            AppTranslations::tr(QStringLiteral("Resources.Labels.") + model.selectedType.toLower() + QLatin1Char('s')),
            [this] { _viewModel->removeTypeFilter(); });
    _removableChips->addStretch(1);
    _removableRow->setVisible(filtered);

    _resultsRow->setVisible(!model.isLoading);
    _results->setText(resultsText(model.shownCount()));
    // Offered when nothing is shown and no error is the cause.
    _clearResults->setVisible(model.shownCount() == 0 && !model.hasError);

    switch (_body) {
    // For the disabled state the choice is not seen, as _pages shows the notice instead of the
    // main page.
    case Body::disabled:
    case Body::loading: _content->setCurrentWidget(_loading); break;
    case Body::error: _content->setCurrentWidget(_error); break;
    case Body::empty: _content->setCurrentWidget(_empty); break;
    case Body::grid: _content->setCurrentWidget(_grid); break;
    }
    const Json::Object configuration = model.configuration();
    // Cards take their row and style when they are made. A different configuration or a new
    // generation of rows therefore forces new cards, even if the row numbers are the same;
    // otherwise showRows keeps those that still match.
    const bool restyled = configuration != _drawnConfiguration || model.rowsGeneration != _drawnGeneration;
    _drawnConfiguration = configuration;
    _drawnGeneration = model.rowsGeneration;
    _grid->showRows(model.shown, restyled);
    _grid->setLoadingMore(_isLoadingMore);
}

// Asks for more from 80 percent of the range on: with a maximum of 1000 that is at 800. With the
// one pixel range of a short grid it is at 1.
void MarketPlaceView::_onScroll()
{
    const QScrollBar *bar = _grid->verticalScrollBar();
    if (bar->maximum() > 0 && bar->value() >= 0.8 * bar->maximum())
        _loadMoreData();
}

// Does nothing while a further page or a full load is under way, or when the model has no more
// data.
void MarketPlaceView::_loadMoreData()
{
    if (_isLoadingMore || _viewModel->isLoading || !_viewModel->hasMoreData)
        return;
    // Set before the load starts, because each further scroll step beyond the mark comes here
    // again and would start another one.
    _isLoadingMore = true;
    _grid->setLoadingMore(true);
    const QPointer<MarketPlaceView> self(this);
    // The screen is a parameter and not a capture on purpose: a coroutine copies its parameters
    // into its own frame, while captures would go with the temporary lambda at the first
    // suspension.
    [](QPointer<MarketPlaceView> screen) -> QCoro::Task<> {
        const QPointer<QObject> context(screen.data());
        co_await screen->_viewModel->loadMoreData(context);
        // The screen may have been closed during the wait, so the guarded pointer is tested before
        // any member is touched.
        if (!screen)
            co_return;
        // Cleared before _redraw, which passes the flag to the grid and so takes the circle away.
        screen->_isLoadingMore = false;
        screen->_redraw();
    }(self);
}

void MarketPlaceView::reload()
{
    _viewModel->loadingData(QPointer<QObject>(this), true);
}

// The sheet ticks "Date: Newest First" when no sort has been applied yet; this just marks the line
// and sorts nothing. _sortSheet becomes null when no navigator is found.
void MarketPlaceView::openSortSheet()
{
    const QPointer<MarketPlaceView> self(this);
    _sortSheet = SortOptionsBottomSheet::open(
        this,
        [self](SortOption option) {
            if (self)
                self->_viewModel->applySorting(option);
        },
        _viewModel->appliedSort.value_or(SortOption::dateNewest), _timers);
}

// The row number was fixed when the card was made, and the model may hold fewer rows by now, so it
// is checked before use. The details page gets the model's present configuration.
void MarketPlaceView::_openItem(std::size_t row)
{
    if (row >= _viewModel->rows.size())
        return;
    DeviceFeedback::lightImpact();
    navigateTo(this, new MarketPlaceDetails(_viewModel->rows[row].get_object(), _viewModel->configuration()));
}
