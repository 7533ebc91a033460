/*
 * Shows the saved filters as a scrolling row of chips, led by an optional search slot and a button
 * that opens the editor. refresh compares the loader's list with the copy last drawn and rebuilds
 * the chips when they differ; a chip holds its own copy of a filter and reports clicks through
 * signals. The bar passes taps, confirmed deletions and search results to the loader.
 */
#include "shared/components/saved_filter_bar.h"

#include "platform/material_icon.h"
#include "platform/navigator.h"
#include "platform/tinted_picture.h"
#include "shared/components/navigation.h"
#include "shared/components/queue_views.h"
#include "shared/network/color_manager.h"
#include "shared/utilities/generic_data_fetcher.h"
#include "shared/utilities/messenger.h"
#include "widgets/text/plain_label.h"

#include <QHBoxLayout>
#include <QMouseEvent>
#include <QScrollBar>
#include <QVariantAnimation>

using namespace std::chrono_literals;

namespace {

const QString editorIcon = QStringLiteral("assets/icons/filter/filter_name.svg");
const QColor failureRed = QColor::fromRgba(0xFFF44336);
const QColor closeRed = QColor::fromRgba(0xFFE53935);
constexpr int rowHeight = 56;

bool isIdOne(const Json::Value *value)
{
    if (!value)
        return false;
    if (value->is_int64())
        return value->get_int64() == 1;
    if (value->is_uint64())
        return value->get_uint64() == 1;
    return value->is_double() && value->get_double() == 1.0;
}

// The "count" as shown, when it is a number above 0.
std::optional<QString> countText(const Json::Object &filter)
{
    const Json::Value *count = filter.if_contains("count");
    // The type is tested before the conversion, so to_number is asked of numbers alone. A count of
    // 12 gets a badge; 0, -3, the string "12" or a missing key get none.
    if (!count || !count->is_number() || count->to_number<double>() <= 0)
        return std::nullopt;
    return QString::fromStdString(Json::mapText(*count));
}

QString css(const QColor &color)
{
    return color.name(QColor::HexArgb);
}

} // namespace

// Reads the filter once and fixes the look from it, so a changed filter needs a new chip;
// SavedFilterBar makes one on refresh. position is the filter's index in the saved list, not among
// the chips.
SavedFilterChip::SavedFilterChip(Json::Object filter, qsizetype position, QWidget *parent)
    : QFrame(parent), _filter(std::move(filter)), _position(position)
{
    setObjectName(QStringLiteral("savedFilterChip"));
    setFixedHeight(height);
    setCursor(Qt::PointingHandCursor);
    const bool active = isActive();
    const QColor ink = active ? ColorManager::white : ColorManager::mainColorDark;
    // Turns the gradient so that its dark end lies where reading starts: left to right it runs
    // from x 0 to 1, right to left from 1 to 0.
    const bool rightToLeft = layoutDirection() == Qt::RightToLeft;
    setStyleSheet(active ? QStringLiteral("#savedFilterChip { border-radius: %1px; border: 2px solid %2; "
                                          "background: qlineargradient(x1:%3, y1:0, x2:%4, y2:0, stop:0 %2, "
                                          "stop:1 %5); }")
                               .arg(height / 2)
                               .arg(css(ColorManager::mainColorDark))
                               .arg(rightToLeft ? 1 : 0)
                               .arg(rightToLeft ? 0 : 1)
                               .arg(css(ColorManager::mainColor))
                         : QStringLiteral("#savedFilterChip { border-radius: %1px; border: 1px solid %2; "
                                          "background: white; }")
                               .arg(height / 2)
                               .arg(css(ColorManager::gray)));

    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(12, 0, isAllRecords() ? 14 : 6, 0);
    row->setSpacing(6);
    QLabel *icon =
        MaterialIcon::label(isAllRecords() ? MaterialIcon::allInclusive : MaterialIcon::filterAlt, 18, ink, this);
    icon->setObjectName(QStringLiteral("chipIcon"));
    row->addWidget(icon);
    auto *label = new QLabel(name(), this);
    label->setObjectName(QStringLiteral("chipName"));
    // Keeps Qt from rendering markup in a filter's name; it is shown as typed.
    label->setTextFormat(Qt::PlainText);
    label->setStyleSheet(QStringLiteral("color: %1; background: transparent; border: none;").arg(css(ink)));
    QFont font = label->font();
    font.setPixelSize(14);
    font.setWeight(active ? QFont::DemiBold : QFont::Medium);
    label->setFont(font);
    row->addWidget(label);
    if (const std::optional<QString> count = countText(_filter)) {
        _count = new PlainLabel(*count, this);
        _count->setObjectName(QStringLiteral("chipCount"));
        _count->setAlignment(Qt::AlignCenter);
        _count->setMinimumWidth(20);
        _count->setFixedHeight(18);
        _count->setStyleSheet(QStringLiteral("QLabel { background: %1; color: %2; border-radius: 9px; "
                                             "padding: 1px 6px; font-size: 11px; font-weight: 600; }")
                                  .arg(css(active ? ColorManager::white : ColorManager::mainColor),
                                       css(active ? ColorManager::mainColorDark : ColorManager::white)));
        row->addWidget(_count, 0, Qt::AlignVCenter);
    }
    // The filter with id 1 gets no close button, so the bar offers no way to delete it. On others,
    // a click on the button is consumed there and does not also count as a tap on the chip.
    if (!isAllRecords()) {
        _close = new QToolButton(this);
        _close->setObjectName(QStringLiteral("chipClose"));
        _close->setAutoRaise(true);
        _close->setCursor(Qt::PointingHandCursor);
        _close->setIcon(MaterialIcon::icon(MaterialIcon::close, 16, active ? ColorManager::white : closeRed));
        _close->setIconSize(QSize(16, 16));
        _close->setToolTip(QStringLiteral("Delete"));
        _close->setStyleSheet(QStringLiteral("QToolButton { border: none; background: transparent; padding: 2px; }"));
        connect(_close, &QToolButton::clicked, this, &SavedFilterChip::closeRequested);
        row->addWidget(_close);
    }
}

QString SavedFilterChip::name() const
{
    return nameOf(_filter);
}

// Also used without a chip, by the delete question. A missing or null name gives an empty string,
// and a value of another type is shown as text.
QString SavedFilterChip::nameOf(const Json::Object &filter)
{
    const Json::Value *name = filter.if_contains("name");
    if (!name || name->is_null())
        return {};
    return name->is_string() ? Json::toQString(name->get_string()) : QString::fromStdString(Json::mapText(*name));
}

bool SavedFilterChip::isActive() const
{
    return Json::isOn(_filter, "active");
}

bool SavedFilterChip::isAllRecords() const
{
    return isIdOne(_filter.if_contains("id"));
}

// Qt sends the release to the widget that was pressed even when the pointer has left it, so the
// rect test lets the user slide off to cancel the tap.
void SavedFilterChip::mouseReleaseEvent(QMouseEvent *event)
{
    QFrame::mouseReleaseEvent(event);
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        emit tapped();
}

// Sets up the fixed order of the row: search slot, editor button, chips, stretch. _buildChips
// relies on the stretch being last.
SavedFilterBar::SavedFilterBar(GenericDataFetcher *loader, Options options, QWidget *parent)
    : QScrollArea(parent), _loader(loader), _options(std::move(options)), _resize(new QVariantAnimation(this))
{
    setObjectName(QStringLiteral("savedFilterBar"));
    setFrameShape(QFrame::NoFrame);
    setWidgetResizable(true);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // The row's layout has margins of 4 above and below, hence 56 + 8 = 64 pixels.
    setFixedHeight(rowHeight + 8);
    // The row lies on the page's own ground.
    viewport()->setAutoFillBackground(false);

    auto *content = new QWidget;
    content->setObjectName(QStringLiteral("savedFilterRow"));
    _row = new QHBoxLayout(content);
    _row->setContentsMargins(16, 4, 16, 4);
    _row->setSpacing(8);

    _searchSlot = new QWidget(content);
    _searchSlot->setObjectName(QStringLiteral("searchSlot"));
    auto *slot = new QHBoxLayout(_searchSlot);
    slot->setContentsMargins(0, 0, 0, 0);
    _searchSlot->setFixedWidth(closedSearchWidth);
    _searchSlot->hide();
    _row->addWidget(_searchSlot, 0, Qt::AlignVCenter);

    _editorButton = new QToolButton(content);
    _editorButton->setObjectName(QStringLiteral("filterEditorButton"));
    _editorButton->setAutoRaise(true);
    _editorButton->setCursor(Qt::PointingHandCursor);
    _editorButton->setIcon(QIcon(tintedPicture(editorIcon, QSize(40, 40), ColorManager::mainColor)));
    _editorButton->setIconSize(QSize(40, 40));
    _editorButton->setToolTip(QStringLiteral("Filter"));
    connect(_editorButton, &QToolButton::clicked, this, [this] { openEditor(); });
    _row->addWidget(_editorButton, 0, Qt::AlignVCenter);
    _row->addStretch();
    setWidget(content);
    content->setAutoFillBackground(false);

    _resize->setDuration(searchResizeMs);
    connect(_resize, &QVariantAnimation::valueChanged, this,
            [this](const QVariant &width) { _searchSlot->setFixedWidth(width.toInt()); });
    refresh();
}

// An equal list leaves the chips alone, so repeated calls do not rebuild them. _built lets the
// first call through even if the list is empty and so equals the empty _drawn.
void SavedFilterBar::refresh()
{
    const Json::Array &savedFilters = _loader ? _loader->savedFilters() : Json::Array();
    if (_built && savedFilters == _drawn)
        return;
    _built = true;
    _drawn = savedFilters;
    _buildChips();
}

void SavedFilterBar::_buildChips()
{
    // The chip tapped last may still be handling its event: it goes later.
    for (const QPointer<SavedFilterChip> &chip : std::as_const(_chips)) {
        if (chip) {
            _row->removeWidget(chip);
            chip->hide();
            chip->deleteLater();
        }
    }
    _chips.clear();
    qsizetype position = 0;
    for (const Json::Value &entry : _drawn) {
        const Json::Object *filter = entry.if_object();
        // Entries that are no objects get no chip but still use up a position, so it stays the
        // index in the saved list: object, null, object gives chips at 0 and 2.
        if (!filter) {
            ++position;
            continue;
        }
        auto *chip = new SavedFilterChip(*filter, position, widget());
        // The handlers keep copies of the filter, as a refresh during the click may replace
        // _drawn.
        connect(chip, &SavedFilterChip::tapped, this, [this, saved = *filter] {
            if (_loader)
                _loader->handleFilterClick(saved);
        });
        connect(chip, &SavedFilterChip::closeRequested, this,
                [this, saved = *filter, position] { showDeleteFilterDialog(saved, position); });
        // After the editor button and the chips before it, before the stretch.
        _row->insertWidget(_row->count() - 1, chip, 0, Qt::AlignVCenter);
        _chips.append(chip);
        ++position;
    }
}

QList<SavedFilterChip *> SavedFilterBar::chips() const
{
    QList<SavedFilterChip *> shown;
    for (const QPointer<SavedFilterChip> &chip : _chips) {
        if (chip)
            shown.append(chip);
    }
    return shown;
}

// Takes over the box by adding it to the slot's layout and discards the one before; null leaves
// the slot hidden.
void SavedFilterBar::setSearchBox(QWidget *box)
{
    if (box == _search)
        return;
    if (_search) {
        _search->hide();
        _search->deleteLater();
    }
    _search = box;
    // A resize still running could go on changing the slot's width after the reset below.
    _resize->stop();
    _searchOpen = false;
    _searchSlot->setFixedWidth(closedSearchWidth);
    _searchSlot->setVisible(box != nullptr);
    if (box)
        _searchSlot->layout()->addWidget(box);
}

// Removes the search field while loading or when there are no rows, feeds new rows to one already
// there, and otherwise creates it. fields and selectedKey count only at creation; an existing
// field keeps its own.
void SavedFilterBar::showSearch(const QList<SearchFilter> &fields, const QString &selectedKey)
{
    const bool searchable = _loader && !_loader->loading() && !_loader->rows().empty();
    auto *box = qobject_cast<SearchFieldWithFilter *>(_search.data());
    if (!searchable) {
        if (box)
            setSearchBox(nullptr);
        return;
    }
    if (box) {
        box->setItems(_loader->rows());
        return;
    }
    const QPointer<SavedFilterBar> self(this);
    setSearchBox(
        new SearchFieldWithFilter(_loader->rows(), fields, selectedKey, [self](const Json::Array &rows, bool open) {
            if (!self)
                return;
            self->setSearchOpen(open);
            if (self->_loader)
                self->_loader->updateSearchResults(rows);
        }));
}

int SavedFilterBar::searchSlotTargetWidth() const
{
    return _searchOpen ? openSearchWidth : closedSearchWidth;
}

void SavedFilterBar::setSearchOpen(bool open)
{
    if (open == _searchOpen)
        return;
    _searchOpen = open;
    _resize->stop();
    // Starts from the width at this moment, so a reversal halfway runs back without a jump.
    _resize->setStartValue(_searchSlot->width());
    _resize->setEndValue(searchSlotTargetWidth());
    _resize->start();
}

// Waits for the editor to close and then, if the bar still lives, runs afterEditor whatever the
// editor answered. Does nothing without a navigator or an editor factory.
QCoro::Task<> SavedFilterBar::openEditor()
{
    const QPointer<Navigator> navigator(Navigator::of(this));
    if (!navigator || !_options.editor)
        co_return;
    const QPointer<SavedFilterBar> self(this);
    QWidget *editor = _options.editor();
    // The push is started but not awaited yet, so the slide can be set going while the editor is
    // open; awaiting here would delay the slide until it had closed.
    QCoro::Task<QVariant> closed = navigator->push(editor);
    slideInFromBottom(editor);
    co_await std::move(closed);
    if (self && _options.afterEditor)
        _options.afterEditor();
}

// position is the index noted when the chip was built and goes to the loader with the filter. The
// loader is tested after the question is answered, not before. A successful deletion shows no
// message here; a failed one shows a bar with the error.
QCoro::Task<> SavedFilterBar::showDeleteFilterDialog(Json::Object filter, qsizetype position)
{
    const QPointer<SavedFilterBar> self(this);
    const QString title = QStringLiteral("Delete Filter");
    const QString text = QStringLiteral("Are you sure you want to delete \"") + SavedFilterChip::nameOf(filter) +
                         QStringLiteral("\" filter?");
    const QString cancel = QStringLiteral("Cancel");
    const QString confirm = QStringLiteral("Delete");
    const bool confirmed = co_await QueueViews::askToConfirm(this, title, text, cancel, confirm);
    if (!self || !confirmed || !_loader)
        co_return;
    const Status deleted = co_await _loader->deleteFilter(std::move(filter), position);
    if (!self || deleted)
        co_return;
    SnackBar bar;
    bar.text = QStringLiteral("Error deleting filter: ") + deleted.error();
    bar.background = failureRed;
    bar.duration = 4s;
    Messenger::show(_options.messenger, bar);
}
