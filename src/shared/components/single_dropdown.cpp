/*
 * Draws a bordered box with the chosen item's name or a hint, and opens a searchable dialog on a
 * left click. A click on a row sends the item's position in the full list to the navigator, which
 * closes the dialog with it; the waiting coroutine turns the position back into the item's id and
 * hands that to the callback. The box does not adopt the new id by itself: its text changes only
 * through setSelectedId. Ids are compared as JSON values, and a null id means no selection.
 */
#include "shared/components/single_dropdown.h"

#include "platform/alert_dialog.h"
#include "platform/material_icon.h"
#include "platform/navigator.h"
#include "shared/utilities/bidi_text.h"
#include "widgets/text/plain_label.h"

#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QStyledItemDelegate>
#include <QVBoxLayout>

namespace {

constexpr int isSelectedRole = Qt::UserRole + 1;
constexpr int itemIndexRole = Qt::UserRole + 2;
const QColor checkGreen = QColor::fromRgba(0xFF4CAF50);

QFont dmSans(int size, int weight = QFont::Normal)
{
    QFont font(QStringLiteral("DMSans"));
    font.setPixelSize(size);
    font.setWeight(QFont::Weight(weight));
    return font;
}

// A missing name gives an empty text; one that is not a string goes through Json::mapText, so it
// can still be searched and drawn.
QString nameOf(const Json::Object &item)
{
    const Json::Value *name = item.if_contains("name");
    if (!name)
        return {};
    return name->is_string() ? Json::toQString(name->get_string()) : QString::fromStdString(Json::mapText(*name));
}

// A missing id reads as null, the same value a dismissed dialog gives.
Json::Value idOf(const Json::Object &item)
{
    const Json::Value *id = item.if_contains("id");
    return id ? *id : Json::Value();
}

// A row: the name, and a green check mark at the end of the selected one.
class ChoiceDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        return {QStyledItemDelegate::sizeHint(option, index).width(), 48};
    }

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        painter->save();
        if (option.state & QStyle::State_MouseOver)
            painter->fillRect(option.rect, QColor(0, 0, 0, 10));
        const QRect area = option.rect.adjusted(16, 0, -16, 0);
        const bool selected = index.data(isSelectedRole).toBool();
        // Keeps the text clear of the check mark: in a row 360 wide the area is 328 and the text
        // 296, which leaves 8 before the 24 wide mark.
        const QRect text = selected ? area.adjusted(0, 0, -32, 0) : area;
        painter->setFont(dmSans(16));
        painter->setPen(Qt::black);
        // Elided before BidiText::isolated gets it, so that whatever the isolation adds is neither
        // measured nor cut off.
        painter->drawText(text, Qt::AlignVCenter | Qt::AlignLeading,
                          BidiText::isolated(painter->fontMetrics().elidedText(index.data().toString(), Qt::ElideRight,
                                                                               text.width())));
        if (selected) {
            // QRect::right() is the last pixel inside, so starting 23 before it makes the 24 wide
            // mark end on the area's edge.
            const QRect mark(area.right() - 23, area.center().y() - 12, 24, 24);
            painter->drawPixmap(mark, MaterialIcon::pixmap(MaterialIcon::check, 24, checkGreen));
        }
        painter->restore();
    }
};

// The search field over the list of choices; reports the index of the chosen item.
class ChoiceList : public QWidget {
    Q_OBJECT
public:
    ChoiceList(const QList<Json::Object> &items, const Json::Value &selectedId) : _items(items), _selectedId(selectedId)
    {
        auto *column = new QVBoxLayout(this);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(12);
        _search = new QLineEdit(this);
        _search->setObjectName(QStringLiteral("search"));
        _search->setPlaceholderText(QStringLiteral("Search..."));
        _search->setFont(dmSans(14));
        _search->addAction(MaterialIcon::icon(MaterialIcon::search, 20, QColor(0, 0, 0, 138)),
                           QLineEdit::LeadingPosition);
        // On focus the border grows from 1 to 2 and the padding shrinks by 1, so the text stays
        // where it is.
        _search->setStyleSheet(QStringLiteral("QLineEdit { background: transparent; border: 1px solid #79747E; "
                                              "border-radius: 8px; padding: 10px 8px; }"
                                              "QLineEdit:focus { border: 2px solid #6758EA; padding: 9px 7px; }"));
        column->addWidget(_search);
        _list = new QListWidget(this);
        _list->setFixedHeight(300);
        _list->setMinimumWidth(360);
        _list->setFrameShape(QFrame::NoFrame);
        _list->setMouseTracking(true);
        _list->setItemDelegate(new ChoiceDelegate(_list));
        // Holds because ChoiceDelegate gives every row the height 48; rows of different heights
        // would need this off.
        _list->setUniformItemSizes(true);
        column->addWidget(_list);

        connect(_search, &QLineEdit::textChanged, this, &ChoiceList::_filter);
        connect(_list, &QListWidget::itemClicked, this,
                [this](QListWidgetItem *item) { emit chosen(item->data(itemIndexRole).toInt()); });
        // The first fill has to be explicit, as textChanged has not fired yet. Every name contains
        // the empty text, so all items show.
        _filter(QString());
    }

signals:
    void chosen(int index);

private:
    // Rebuilds the list from all items: those whose name contains the search
    // text, whatever the case, in the items' order.
    void _filter(const QString &search)
    {
        const QString wanted = search.toLower();
        _list->clear();
        for (qsizetype index = 0; index < _items.size(); ++index) {
            const QString name = nameOf(_items[index]);
            if (!name.toLower().contains(wanted))
                continue;
            auto *row = new QListWidgetItem(name, _list);
            // The place in _items, not the visible row: with Ann, Bob, Bea and the search "b" the
            // rows are Bob and Bea, but they carry 1 and 2.
            row->setData(itemIndexRole, int(index));
            row->setData(isSelectedRole, idOf(_items[index]) == _selectedId);
        }
    }

    QList<Json::Object> _items;
    Json::Value _selectedId;
    QLineEdit *_search;
    QListWidget *_list;
};

} // namespace

// The parameters are taken by value so that they live in the coroutine's frame while the dialog is
// open. Without a navigator the result is null, as after a dismissal.
QCoro::Task<Json::Value> showSingleSelectionDialog(QObject *context, QList<Json::Object> items, Json::Value selectedId,
                                                   QString titleText)
{
    Navigator *navigator = Navigator::of(context);
    if (!navigator)
        co_return Json::Value();
    auto *title = new PlainLabel(titleText);
    title->setFont(dmSans(22));
    title->setWordWrap(true);
    auto *choices = new ChoiceList(items, selectedId);
    auto *dialog = new AlertDialog(title, choices, {}, {});
    dialog->setObjectName(QStringLiteral("singleSelectionDialog"));
    QObject::connect(choices, &ChoiceList::chosen, dialog,
                     [navigator = QPointer<Navigator>(navigator), dialog](int index) {
                         if (navigator)
                             navigator->close(dialog, index);
                     });
    RouteOptions options;
    options.kind = RouteKind::Dialog;
    // Suspends until the dialog is closed. Validity is what tells a choice from a dismissal, since
    // 0 is the index of the first item.
    const QVariant chosen = co_await navigator->push(dialog, options);
    if (!chosen.isValid())
        co_return Json::Value();
    // An index out of range would give an empty object here, and so a null id.
    co_return idOf(items.value(chosen.toInt()));
}

SingleDropdown::SingleDropdown(QObject *context, QList<Json::Object> items, QString hint,
                               std::function<void(const Json::Value &)> onSelected, Json::Value selectedId,
                               QWidget *parent)
    : QWidget(parent), _context(context), _items(std::move(items)), _hint(std::move(hint)),
      _onSelected(std::move(onSelected)), _selectedId(std::move(selectedId))
{
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

// The first item with the selected id, or null when there is none or it has no name; the hint is
// shown then. The pointer leads into _items and is good only while that list is unchanged.
const Json::Object *SingleDropdown::_selected() const
{
    // Without this a null selection would match the first item lacking an id, since idOf gives
    // null for it.
    if (_selectedId.is_null())
        return nullptr;
    for (const Json::Object &item : _items) {
        if (idOf(item) == _selectedId)
            return item.contains("name") ? &item : nullptr;
    }
    return nullptr;
}

QString SingleDropdown::shownText() const
{
    const Json::Object *item = _selected();
    return item ? nameOf(*item) : _hint;
}

bool SingleDropdown::showsHint() const
{
    return _selected() == nullptr;
}

void SingleDropdown::setSelectedId(Json::Value selectedId)
{
    _selectedId = std::move(selectedId);
    update();
}

QSize SingleDropdown::sizeHint() const
{
    return {240, 24 + 2 * 12};
}

void SingleDropdown::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Inset by half of the 1.5 wide pen, so that the whole stroke falls inside the widget.
    const QRectF box = QRectF(rect()).adjusted(0.75, 0.75, -0.75, -0.75);
    QPainterPath shape;
    shape.addRoundedRect(box, 12, 12);
    painter.setPen(QPen(QColor::fromRgba(0xFFF2C94C), 1.5));
    painter.drawPath(shape);

    const QRect inner = rect().adjusted(16, 12, -16, -12);
    const bool leftToRight = layoutDirection() == Qt::LeftToRight;
    const QRect icon(leftToRight ? inner.left() : inner.right() - 23, inner.center().y() - 12, 24, 24);
    painter.drawPixmap(icon, MaterialIcon::pixmap(MaterialIcon::person, 24, QColor::fromRgba(0xFF222831)));
    // Leaves out the 24 wide icon and a gap of 8, on whichever side the icon was drawn.
    const QRect text = leftToRight ? inner.adjusted(32, 0, 0, 0) : inner.adjusted(0, 0, -32, 0);
    painter.setFont(dmSans(16, QFont::Medium));
    painter.setPen(showsHint() ? QColor(0, 0, 0, 138) : QColor(Qt::black));
    painter.drawText(text, Qt::AlignVCenter | Qt::AlignLeading,
                     BidiText::isolated(painter.fontMetrics().elidedText(shownText(), Qt::ElideRight, text.width())));
}

void SingleDropdown::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        _choose();
}

QCoro::Task<> SingleDropdown::_choose()
{
    const QPointer<SingleDropdown> self(this);
    // A copy, so that a callback that deletes this widget does not destroy the function it is
    // running in.
    const std::function<void(const Json::Value &)> onSelected = _onSelected;
    QObject *context = _context ? _context.data() : this;
    const Json::Value chosen = co_await showSingleSelectionDialog(context, _items, _selectedId, _hint);
    // Also called with null after a dismissal, so the callback must accept null. It is skipped
    // when the widget was deleted while the dialog was open.
    if (self && onSelected)
        onSelected(chosen);
}

SingleDropdown *buildSingleDropdown(QObject *context, QList<Json::Object> items, QString hint,
                                    std::function<void(const Json::Value &)> onSelected, Json::Value selectedId)
{
    // Created without a parent: the caller has to put it in a layout or delete it.
    return new SingleDropdown(context, std::move(items), std::move(hint), std::move(onSelected), std::move(selectedId));
}

#include "single_dropdown.moc"
