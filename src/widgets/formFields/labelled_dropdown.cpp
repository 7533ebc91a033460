/*
 * Keeps the caller's value in _held, apart from the row the combo box displays, and derives the
 * second from the first. Filling the list, setting a value, choosing a row and clearing each
 * change _held and then call _show, which picks the row, settles placeholder, enabled state and
 * clear button, rechecks an existing error and restyles the box. The change handler runs for a
 * user's choice alone, so values set from code are not reported back.
 */
#include "widgets/formFields/labelled_dropdown.h"

#include "platform/material_icon.h"
#include "shared/network/color_manager.h"
#include "widgets/text/plain_label.h"

#include <QEvent>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QStandardItemModel>
#include <QVBoxLayout>

namespace {

const QColor errorColor = QColor::fromRgba(0xFFB3261E);

void paint(QLabel *label, const QColor &color)
{
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, color);
    label->setPalette(palette);
}

} // namespace

LabelledDropdown::LabelledDropdown(const QString &label, ChangeHandler onChanged, QWidget *parent)
    : LabelledDropdown(label, std::move(onChanged), Options{}, parent)
{
}

LabelledDropdown::LabelledDropdown(const QString &label, ChangeHandler onChanged, Options options, QWidget *parent)
    : QWidget(parent), _options(std::move(options)), _onChanged(std::move(onChanged)), _label(new PlainLabel(label)),
      _marker(new PlainLabel(QStringLiteral(" *"))), _box(new QWidget), _combo(new QComboBox), _clear(new QToolButton),
      _errorLine(new QLabel)
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    auto *caption = new QHBoxLayout;
    caption->setSpacing(0);
    _label->setObjectName(QStringLiteral("label"));
    caption->addWidget(_label);
    paint(_marker, errorColor);
    _marker->setObjectName(QStringLiteral("requiredMarker"));
    _marker->setVisible(_options.required);
    caption->addWidget(_marker);
    caption->addStretch();
    column->addLayout(caption);

    _box->setObjectName(QStringLiteral("dropdownBox"));
    // Lets the plain box paint the outline that _updateLook writes into its style sheet.
    _box->setAttribute(Qt::WA_StyledBackground);
    auto *row = new QHBoxLayout(_box);
    row->setContentsMargins(2, 2, 2, 2);
    row->setSpacing(0);
    if (!_options.icon.isNull()) {
        auto *icon = new PlainLabel(_box);
        icon->setObjectName(QStringLiteral("icon"));
        icon->setPixmap(_options.icon);
        row->addSpacing(8);
        row->addWidget(icon);
    }
    _combo->setObjectName(QStringLiteral("dropdown"));
    _combo->setMinimumHeight(40);
    _combo->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    _combo->installEventFilter(this);
    row->addWidget(_combo, 1);
    _clear->setObjectName(QStringLiteral("clear"));
    _clear->setIcon(MaterialIcon::icon(MaterialIcon::close, 20, QColor(0, 0, 0, 138)));
    _clear->setAutoRaise(true);
    _clear->setCursor(Qt::PointingHandCursor);
    _clear->setToolTip(QStringLiteral("Clear"));
    _clear->hide();
    row->addWidget(_clear);
    column->addWidget(_box);

    _errorLine->setObjectName(QStringLiteral("error"));
    QFont small = _errorLine->font();
    small.setPixelSize(12);
    _errorLine->setFont(small);
    _errorLine->setContentsMargins(12, 0, 12, 0);
    _errorLine->setWordWrap(true);
    paint(_errorLine, errorColor);
    _errorLine->hide();
    column->addWidget(_errorLine);

    // activated is emitted for the user's choices, even of the row already shown, and not when
    // code moves the current row.
    connect(_combo, &QComboBox::activated, this, &LabelledDropdown::_chosen);
    // Clearing is reported through onClear and not through the change handler. Without a
    // validator, an error set from outside stays after clearing.
    connect(_clear, &QToolButton::clicked, this, [this] {
        _held.reset();
        _show();
        if (_options.onClear)
            _options.onClear();
    });
    // Settles the first state: with a noOptionsText the box starts disabled, since it has no items
    // yet.
    _show();
}

// An item that is no object, or has no "id", gives an empty text, so such items share one value.
QString LabelledDropdown::idOf(const Json::Value &item)
{
    if (!item.is_object())
        return {};
    const Json::Value *id = item.get_object().if_contains("id");
    return id ? QString::fromStdString(Json::mapText(*id)) : QString();
}

void LabelledDropdown::setItems(const Json::Array &items, const std::optional<QString> &current)
{
    // Makes _chosen ignore row changes while the list is being rebuilt.
    _filling = true;
    _combo->clear();
    auto *model = qobject_cast<QStandardItemModel *>(_combo->model());
    for (const Json::Value &item : items) {
        const QString id = idOf(item);
        const Json::Value *name = item.is_object() ? item.get_object().if_contains("name") : nullptr;
        // An item without a "name" still gets its row, with a blank text and its id as data.
        _combo->addItem(name ? QString::fromStdString(Json::mapText(*name)) : QString(), id);
        if (_options.unselectable && _options.unselectable(id) && model) {
            // The row just added is the last one. Clearing its enabled flag greys it and is also
            // what _choosable tests later.
            QStandardItem *row = model->item(_combo->count() - 1);
            row->setFlags(row->flags() & ~(Qt::ItemIsEnabled | Qt::ItemIsSelectable));
        }
    }
    _filling = false;
    // Adding a first row to an empty combo box can make that row current, so _show has to run
    // after the filling to put the held value's row, or none, in its place.
    _held = current;
    _show();
}

void LabelledDropdown::setValue(const std::optional<QString> &current)
{
    _held = current;
    _show();
}

// Drops one character at a time from the end until the rest fits, and adds no ellipsis. If 7 of 10
// characters fit, those 7 come back; if not even the first fits, the result is empty.
QString LabelledDropdown::clippedName(const QString &name, int pixels) const
{
    const QFontMetrics metrics(_combo->font());
    qsizetype length = name.size();
    while (length > 0 && metrics.horizontalAdvance(name.left(length)) > pixels)
        --length;
    return name.left(length);
}

bool LabelledDropdown::_choosable(int index) const
{
    const auto *model = qobject_cast<const QStandardItemModel *>(_combo->model());
    // An index outside the list, such as -1, yields no item and so counts as not choosable.
    const QStandardItem *row = model ? model->item(index) : nullptr;
    return row && row->isEnabled();
}

// Shows the first choosable item that carries the held value, else no choice.
void LabelledDropdown::_show()
{
    // With "7" held and rows "3", "7", "7", row 1 is shown, or row 2 if row 1 cannot be chosen.
    // With nothing held the loop does not run and -1 shows no row.
    int shown = -1;
    for (int i = 0; _held && i < _combo->count() && shown < 0; ++i) {
        if (_combo->itemData(i).toString() == *_held && _choosable(i))
            shown = i;
    }
    const bool empty = _combo->count() == 0;
    // An empty list disables the box only when there is a text to explain it.
    const bool noOptions = empty && !_options.noOptionsText.isEmpty();
    _combo->setPlaceholderText(noOptions ? _options.noOptionsText : _options.placeholder);
    _combo->setEnabled(!noOptions);
    {
        // Keeps the combo box from announcing this correction of its row as a change.
        const QSignalBlocker quiet(_combo);
        _combo->setCurrentIndex(shown);
    }
    _clear->setVisible(_options.clearable && _held.has_value());
    _recheck();
    // Comes last because the border depends on the error and the enabled state settled above.
    _updateLook();
}

void LabelledDropdown::_recheck()
{
    // Only an error already showing is checked again, so an untouched form is not marked before
    // its first validate().
    if (_error && _validator)
        validate();
}

void LabelledDropdown::_chosen(int index)
{
    if (_filling)
        return;
    // Puts the held value's row back and does not call the handler.
    if (!_choosable(index)) {
        _show();
        return;
    }
    const QString value = _combo->itemData(index).toString();
    _held = value;
    // A mark given from outside is for a missing choice.
    if (!_validator && !value.isEmpty())
        setError(std::nullopt);
    _show();
    // Called last, so the handler finds the new value held and shown, and may itself call setItems
    // or setValue.
    if (_onChanged)
        _onChanged(value);
}

// Reads the displayed row, not _held: with "9" held and no row for it, this gives none while
// heldValue() gives "9".
std::optional<QString> LabelledDropdown::value() const
{
    if (_combo->currentIndex() < 0)
        return std::nullopt;
    return _combo->currentData().toString();
}

QStringList LabelledDropdown::names() const
{
    QStringList names;
    for (int i = 0; i < _combo->count(); ++i)
        names.append(_combo->itemText(i));
    return names;
}

void LabelledDropdown::setError(const std::optional<QString> &error)
{
    _error = error;
    _errorLine->setText(error.value_or(QString()));
    // An empty error keeps its line, so the box does not jump.
    _errorLine->setVisible(error.has_value());
    _updateLook();
}

bool LabelledDropdown::validate()
{
    // Judges the held value even when no row shows it. Without a validator the result is true, and
    // an error set from outside is removed.
    const std::optional<QString> problem = _validator ? _validator(_held.value_or(QString())) : std::nullopt;
    setError(problem);
    return !problem;
}

bool LabelledDropdown::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == _combo && (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut))
        _updateLook();
    return QWidget::eventFilter(watched, event);
}

void LabelledDropdown::_updateLook()
{
    const bool error = _error.has_value();
    paint(_label, error ? errorColor : ColorManager::mainColor);
    // An error outranks focus, and focus outranks the disabled look. An unoutlined box drops the
    // border in every state, but its label still turns red.
    QString border = QStringLiteral("1.5px solid #FDE3B5");
    if (error)
        border = QStringLiteral("1.5px solid %1").arg(errorColor.name());
    else if (_combo->hasFocus())
        border = QStringLiteral("2px solid #6758EA");
    else if (!_combo->isEnabled())
        border = QStringLiteral("1px solid #FDE3B5");
    if (!_options.outlined)
        border = QStringLiteral("none");
    // The #dropdownBox selector confines the outline to the box; a bare rule would also apply to
    // the widgets inside it.
    _box->setStyleSheet(QStringLiteral("#dropdownBox { border: %1; border-radius: 8px; background: transparent; }"
                                       "QComboBox { border: none; padding: 4px 10px; color: #0F172A;"
                                       " background: transparent; }"
                                       "QComboBox:disabled { color: #9E9E9E; }"
                                       "QComboBox QAbstractItemView { color: #0F172A; }"
                                       "QComboBox QAbstractItemView::item:disabled { color: #9E9E9E; }")
                            .arg(border));
}
