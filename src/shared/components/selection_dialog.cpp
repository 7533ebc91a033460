/*
 * Shows a dialog of tickable rows and returns the ticked ids, or nothing when it closes without a
 * result. showSelectionDialog builds a TickList, adds the buttons the options ask for, pushes the
 * dialog on the navigator and waits; the confirming button closes it with the list's current
 * selection. TickList holds the selection as ids apart from its rows, because each search throws
 * the rows away and builds them again. The other functions turn JSON into choices and prepare the
 * title, buttons and avatar.
 */
#include "shared/components/selection_dialog.h"

#include "platform/alert_dialog.h"
#include "platform/material_icon.h"
#include "platform/navigator.h"
#include "shared/network/color_manager.h"
#include "shared/utilities/bidi_text.h"
#include "widgets/text/plain_label.h"

#include <QApplication>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QPushButton>
#include <QStackedLayout>
#include <QStyledItemDelegate>
#include <QVBoxLayout>

namespace {

// Qt::UserRole itself holds the row's id, so the subtitle takes the next role.
constexpr int subtitleRole = Qt::UserRole + 1;
constexpr int avatarSize = 32;

// Gives the empty text for a missing or null value. Strings are taken as they are and other types
// go through mapText, so numeric ids end up as text and are compared as text from then on.
QString textOf(const Json::Object &item, std::string_view key)
{
    const Json::Value *value = item.if_contains(key);
    if (!value || value->is_null())
        return {};
    return value->is_string() ? Json::toQString(value->get_string()) : QString::fromStdString(Json::mapText(*value));
}

QFont abeeZee(int size, int weight = QFont::Normal, const QString &family = {})
{
    QFont font(family.isEmpty() ? QStringLiteral("ABeeZee") : family);
    font.setPixelSize(size);
    font.setWeight(QFont::Weight(weight));
    return font;
}

// Draws a row's subtitle in small grey type under its name.
class SubtitleDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    // A row with a subtitle is painted in two steps: the style draws the row with its text
    // emptied, which leaves the background, tick box and icon, and then the name and subtitle are
    // drawn by hand at the top and bottom of the text area.
    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        const QString subtitle = index.data(subtitleRole).toString();
        if (subtitle.isEmpty()) {
            QStyledItemDelegate::paint(painter, option, index);
            return;
        }
        QStyleOptionViewItem item = option;
        initStyleOption(&item, index);
        // The name has to be saved before the text is cleared, or the style would draw it a second
        // time across both lines.
        const QString name = item.text;
        item.text.clear();
        QStyle *style = item.widget ? item.widget->style() : QApplication::style();
        style->drawControl(QStyle::CE_ItemViewItem, &item, painter, item.widget);
        const QRect text =
            style->subElementRect(QStyle::SE_ItemViewItemText, &item, item.widget).adjusted(4, 4, -4, -4);
        // Takes the side from the row's direction, so the name and subtitle line up even when they
        // are written in different scripts.
        const Qt::Alignment leading = QStyle::visualAlignment(item.direction, Qt::AlignLeft);
        // The view uses the same painter for the following rows, so the font and pen changes have
        // to be undone.
        painter->save();
        painter->setFont(item.font);
        painter->setPen(item.palette.color(QPalette::Text));
        const QFontMetrics nameMetrics(item.font);
        // The text is shortened before it is isolated, so the cut is measured on the bare name and
        // cannot remove anything that isolated() adds.
        painter->drawText(text, leading | Qt::AlignTop,
                          BidiText::isolated(nameMetrics.elidedText(name, Qt::ElideRight, text.width())));
        const QFont small = subtitleFont(item.font);
        painter->setFont(small);
        painter->setPen(QColor(0, 0, 0, 138));
        painter->drawText(text, leading | Qt::AlignBottom,
                          BidiText::isolated(QFontMetrics(small).elidedText(subtitle, Qt::ElideRight, text.width())));
        painter->restore();
    }

    // Makes room for both lines: a name height of 16 and a subtitle height of 13 need 16 + 13 + 10
    // = 39 px. The 10 covers the 4 px insets that paint takes at the top and bottom, plus 2
    // between the lines.
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        QSize size = QStyledItemDelegate::sizeHint(option, index);
        if (!index.data(subtitleRole).toString().isEmpty()) {
            const QFont font = option.font;
            size.setHeight(
                std::max(size.height(), QFontMetrics(font).height() + QFontMetrics(subtitleFont(font)).height() + 10));
        }
        return size;
    }

private:
    static QFont subtitleFont(QFont font)
    {
        // QFontInfo gives a pixel size even for a font set in points, where QFont::pixelSize() is
        // -1. A size of 16 becomes 13, and 12 becomes 10 because of the lower limit.
        font.setPixelSize(std::max(10, QFontInfo(font).pixelSize() - 3));
        return font;
    }
};

// The search field over the tick rows; the working selection survives every search.
class TickList : public QWidget {
    Q_OBJECT
public:
    // The options are read only during construction; what later searches need is copied into
    // _avatar, _subtitles and _empty.
    TickList(QList<ChoiceItem> items, QStringList selected, const SelectionDialogOptions &options)
        : _items(std::move(items)), _selected(std::move(selected))
    {
        auto *column = new QVBoxLayout(this);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(10);
        if (options.searchHint) {
            auto *search = new QLineEdit(this);
            search->setObjectName(QStringLiteral("search"));
            search->setPlaceholderText(*options.searchHint);
            search->addAction(MaterialIcon::icon(MaterialIcon::search, 20, QColor(0, 0, 0, 138)),
                              QLineEdit::LeadingPosition);
            // In the outlined look the border grows from 1 to 2 px on focus while the padding
            // shrinks by 1, so 1 + 10 equals 2 + 9 and the text does not jump.
            search->setStyleSheet(
                options.filledSearch
                    ? QStringLiteral("QLineEdit { border: none; border-radius: 8px; padding: 10px 8px;"
                                     " background: #EEEEEE; }")
                    : QStringLiteral("QLineEdit { border: 1px solid #FDE3B5; border-radius: 4px; "
                                     "padding: 10px 8px; background: white; }"
                                     "QLineEdit:focus { border: 2px solid #6758EA; padding: 9px 7px; }"));
            column->addWidget(search);
            connect(search, &QLineEdit::textChanged, this, &TickList::_filter);
            if (options.filledSearch) {
                auto *divider = new QFrame(this);
                divider->setFrameShape(QFrame::HLine);
                divider->setStyleSheet(QStringLiteral("color: #E0E0E0;"));
                column->addWidget(divider);
            }
        }
        auto *area = new QWidget(this);
        // The fixed height keeps the dialog from changing size when a search leaves fewer rows or
        // switches to the empty panel.
        area->setFixedHeight(options.listHeight);
        _stack = new QStackedLayout(area);
        _rows = new QListWidget(area);
        _rows->setObjectName(QStringLiteral("rows"));
        _rows->setMinimumWidth(320);
        _rows->setFrameShape(QFrame::NoFrame);
        if (options.rowLook == SelectionRowLook::avatar) {
            _avatar = choiceAvatar(options.avatarIcon);
            _rows->setIconSize(QSize(avatarSize, avatarSize));
        } else if (options.rowLook == SelectionRowLook::subtitle) {
            _subtitles = true;
            _rows->setItemDelegate(new SubtitleDelegate(_rows));
        }
        _stack->addWidget(_rows);
        // Without an empty text or icon no panel is built, _empty stays null and a search with no
        // match shows a blank list.
        if (!options.emptyText.isEmpty() || !options.emptyIcon.isNull()) {
            _empty = new QWidget(area);
            _empty->setObjectName(QStringLiteral("empty"));
            auto *panel = new QVBoxLayout(_empty);
            panel->addStretch();
            if (!options.emptyIcon.isNull()) {
                auto *icon = new PlainLabel(_empty);
                icon->setPixmap(options.emptyIcon);
                panel->addWidget(icon, 0, Qt::AlignHCenter);
            }
            auto *text = new PlainLabel(options.emptyText, _empty);
            text->setObjectName(QStringLiteral("emptyText"));
            text->setAlignment(Qt::AlignCenter);
            text->setWordWrap(true);
            text->setStyleSheet(QStringLiteral("color: #757575;"));
            panel->addWidget(text);
            panel->addStretch();
            _stack->addWidget(_empty);
        }
        column->addWidget(area);
        connect(_rows, &QListWidget::itemChanged, this, &TickList::_ticked);
        // The first filling: an empty search matches every name.
        _filter(QString());
    }

    QStringList selection() const { return _selected; }

signals:
    void selectionChanged(qsizetype count);

private:
    // Rebuilds the rows from all items: those whose name contains the text, whatever the case.
    void _filter(const QString &search)
    {
        // Filling a row changes its data, which would emit itemChanged and call _ticked. Setting
        // the id of a selected row while it is still unticked would then remove that id from the
        // selection.
        const QSignalBlocker quiet(_rows);
        const QString wanted = search.toLower();
        _rows->clear();
        for (const ChoiceItem &item : _items) {
            if (!item.name.toLower().contains(wanted))
                continue;
            // Passing the list to the constructor appends the row and gives the list ownership, so
            // clear() deletes it.
            auto *row = new QListWidgetItem(item.name, _rows);
            row->setData(Qt::UserRole, item.id);
            if (_subtitles)
                row->setData(subtitleRole, item.subtitle);
            if (!_avatar.isNull())
                row->setIcon(QIcon(_avatar));
            // Leaving out the selectable flag means a row can be ticked but not highlighted.
            row->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable);
            // The tick comes from _selected, which is why a row hidden by one search returns with
            // its tick in the next.
            row->setCheckState(_selected.contains(item.id) ? Qt::Checked : Qt::Unchecked);
        }
        if (_empty)
            _stack->setCurrentWidget(_rows->count() == 0 ? _empty : static_cast<QWidget *>(_rows));
    }

    // Ids stay in the order they were ticked: from "3", "1", ticking "2" gives "3", "1", "2", and
    // unticking "3" leaves "1", "2". Ids of rows hidden by the search are untouched and still
    // count in the signal.
    void _ticked(QListWidgetItem *row)
    {
        const QString id = row->data(Qt::UserRole).toString();
        if (row->checkState() == Qt::Checked)
            _selected.append(id);
        else
            _selected.removeOne(id);
        emit selectionChanged(_selected.size());
    }

    QList<ChoiceItem> _items;
    QStringList _selected;
    QListWidget *_rows;
    QStackedLayout *_stack;
    QWidget *_empty = nullptr;
    // Stays null unless the avatar look is chosen; _filter uses that to decide whether rows get an
    // icon.
    QPixmap _avatar;
    bool _subtitles = false;
};

// Made without a parent; the caller passes the button on to the dialog among its actions.
QPushButton *textButton(const QString &text, const QString &name)
{
    auto *button = new QPushButton(text);
    button->setObjectName(name);
    button->setFlat(true);
    button->setProperty("variant", QStringLiteral("text"));
    button->setFont(abeeZee(16));
    button->setStyleSheet(QStringLiteral("QPushButton { color: #0F172A; padding: 8px 12px; border: none;"
                                         " background: transparent; font-family: ABeeZee; font-size: 16px;"
                                         " font-weight: normal; }"));
    return button;
}

// A text given in the options wins over the default for the button set. The two confirm cases are
// listed instead of a default branch, so compilers that check enum switches can point out a new
// value.
QString confirmLabel(const SelectionDialogOptions &options)
{
    if (!options.confirmText.isEmpty())
        return options.confirmText;
    switch (options.buttons) {
    case SelectionButtons::done: return QStringLiteral("Done");
    case SelectionButtons::cancelSave: return QStringLiteral("Save");
    case SelectionButtons::cancelConfirm:
    case SelectionButtons::cancelConfirmCount: break;
    }
    return QStringLiteral("Confirm");
}

// Returns the bare label when there is no icon, otherwise a new widget holding icon and label in a
// row, where the label takes the spare width. Either way the result has no parent yet.
QWidget *titleOf(const SelectionDialogOptions &options)
{
    auto *text = new PlainLabel(options.title);
    text->setObjectName(QStringLiteral("title"));
    text->setFont(abeeZee(20, QFont::DemiBold, options.titleFamily));
    QPalette palette = text->palette();
    palette.setColor(QPalette::WindowText, ColorManager::mainColor);
    text->setPalette(palette);
    if (options.titleIcon.isNull())
        return text;
    auto *title = new QWidget;
    text->setParent(title);
    auto *icon = new PlainLabel(title);
    icon->setObjectName(QStringLiteral("titleIcon"));
    icon->setPixmap(options.titleIcon);
    auto *row = new QHBoxLayout(title);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    row->addWidget(icon);
    row->addWidget(text, 1);
    return title;
}

} // namespace

// Entries that are not objects are skipped, so the result can be shorter than the array. The
// subtitle is not filled from the JSON.
QList<ChoiceItem> choiceItems(const Json::Array &items)
{
    QList<ChoiceItem> choices;
    for (const Json::Value &element : items) {
        if (const Json::Object *item = element.if_object())
            choices.append({textOf(*item, "id"), textOf(*item, "name")});
    }
    return choices;
}

// The pixmap is made in device pixels and drawn in logical ones: at a ratio of 2 it holds 64 by 64
// pixels but still measures 32 by 32, which keeps it sharp. It needs a running QApplication.
QPixmap choiceAvatar(const QPixmap &icon)
{
    const qreal ratio = qApp->devicePixelRatio();
    QPixmap disc(QSize(avatarSize, avatarSize) * ratio);
    disc.setDevicePixelRatio(ratio);
    // A new pixmap has undefined content, so the corners outside the disc have to be cleared
    // first.
    disc.fill(Qt::transparent);
    QPainter painter(&disc);
    painter.setRenderHint(QPainter::Antialiasing);
    QColor fill = ColorManager::mainColor;
    fill.setAlpha(40);
    painter.setPen(Qt::NoPen);
    painter.setBrush(fill);
    painter.drawEllipse(QRectF(0, 0, avatarSize, avatarSize));
    if (!icon.isNull()) {
        // Fits the icon into 18 by 18 with its proportions kept: 36 by 24 becomes 18 by 12, and
        // centring it on (16, 16) puts its corner at (7, 10).
        const QSizeF size = icon.deviceIndependentSize().scaled(QSizeF(18, 18), Qt::KeepAspectRatio);
        QRectF place(QPointF(), size);
        place.moveCenter(QPointF(avatarSize / 2.0, avatarSize / 2.0));
        painter.drawPixmap(place, icon, QRectF(icon.rect()));
    }
    return disc;
}

// The arguments are taken by value because the coroutine is suspended while the dialog is open and
// the caller's own objects may be gone by then.
QCoro::Task<std::optional<QStringList>> showSelectionDialog(QObject *context, QList<ChoiceItem> items,
                                                            QStringList selectedIds, SelectionDialogOptions options)
{
    Navigator *navigator = Navigator::of(context);
    // Leaves before any widget is created, so there is nothing to clean up; the caller sees the
    // same result as for a cancelled dialog.
    if (!navigator)
        co_return std::nullopt;
    auto *ticks = new TickList(std::move(items), std::move(selectedIds), options);
    QWidget *content = ticks;
    QList<QWidget *> actions;
    QPushButton *cancel = nullptr;
    QPushButton *confirm = nullptr;
    const QString cancelText = options.cancelText.isEmpty() ? QStringLiteral("Cancel") : options.cancelText;
    const QString confirmText = confirmLabel(options);
    switch (options.buttons) {
    case SelectionButtons::done:
        confirm = textButton(confirmText, QStringLiteral("done"));
        actions = {confirm};
        break;
    case SelectionButtons::cancelConfirm:
    case SelectionButtons::cancelSave:
        cancel = textButton(cancelText, QStringLiteral("cancel"));
        confirm = textButton(confirmText, QStringLiteral("confirm"));
        actions = {cancel, confirm};
        break;
    // Here the buttons sit inside the content below the list, and actions stays empty. The list
    // moves into a wrapper widget, which becomes the dialog's content in its place.
    case SelectionButtons::cancelConfirmCount: {
        content = new QWidget;
        auto *column = new QVBoxLayout(content);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(16);
        ticks->setParent(content);
        column->addWidget(ticks);
        cancel = new QPushButton(cancelText, content);
        cancel->setObjectName(QStringLiteral("cancel"));
        cancel->setStyleSheet(QStringLiteral("QPushButton { color: #6758EA; background: transparent;"
                                             " border: 1px solid #6758EA; border-radius: 8px; padding: 10px; }"));
        confirm = new QPushButton(content);
        confirm->setObjectName(QStringLiteral("confirm"));
        confirm->setStyleSheet(QStringLiteral("QPushButton { color: white; background: #6758EA; border: none;"
                                              " border-radius: 8px; padding: 10px; }"));
        const auto count = [confirm, confirmText](qsizetype ticked) {
            confirm->setText(QStringLiteral("%1 (%2)").arg(confirmText).arg(ticked));
        };
        // selectionChanged fires only when a tick changes, so the first label is set by hand;
        // three preselected ids read "Confirm (3)" with the default text.
        count(ticks->selection().size());
        QObject::connect(ticks, &TickList::selectionChanged, confirm, count);
        auto *row = new QHBoxLayout;
        row->setSpacing(12);
        row->addWidget(cancel, 1);
        row->addWidget(confirm, 1);
        column->addLayout(row);
        break;
    }
    }
    auto *dialog = new AlertDialog(titleOf(options), content, actions, {});
    dialog->setObjectName(QStringLiteral("multiSelectionDialog"));
    // The click handlers can outlive the navigator, so they hold a guarded pointer and do nothing
    // once it is gone.
    const QPointer<Navigator> guard(navigator);
    // The selection is read at the moment of the click, so it includes every tick made since the
    // dialog opened.
    QObject::connect(confirm, &QPushButton::clicked, dialog, [guard, dialog, ticks] {
        if (guard)
            guard->close(dialog, QVariant::fromValue(ticks->selection()));
    });
    // The done layout has no cancel button, so the pointer is still null there.
    if (cancel) {
        QObject::connect(cancel, &QPushButton::clicked, dialog, [guard, dialog] {
            if (guard)
                guard->close(dialog);
        });
    }
    RouteOptions route;
    route.kind = RouteKind::Dialog;
    route.widthShare = options.widthShare;
    const QVariant closed = co_await navigator->push(dialog, route);
    // An invalid value means the dialog closed without an answer. Confirming with nothing ticked
    // is different: it returns an empty list, so callers can tell "none" from "cancelled".
    if (!closed.isValid())
        co_return std::nullopt;
    co_return closed.toStringList();
}

// The short form sets only the title and leaves every other option at its default.
QCoro::Task<std::optional<QStringList>> showSelectionDialog(QObject *context, QList<ChoiceItem> items,
                                                            QStringList selectedIds, QString title)
{
    SelectionDialogOptions options;
    options.title = std::move(title);
    co_return co_await showSelectionDialog(context, std::move(items), std::move(selectedIds), std::move(options));
}

#include "selection_dialog.moc"
