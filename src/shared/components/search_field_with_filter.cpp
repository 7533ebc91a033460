/*
 * Filters JSON rows by the text of one chosen key and reports the matches through a callback. The
 * widget swaps between an icon button and an open look that holds the line edit, the key menu and
 * a close button, growing whichever is shown. Typing and choosing a key both end in
 * _performSearch; opening runs it with an empty text, and closing reports all rows again. The
 * _open flag has to change before a look is shown, because the running animation reads it to pick
 * the widget to resize.
 */
#include "shared/components/search_field_with_filter.h"

#include "platform/material_icon.h"
#include "platform/start_edge.h"
#include "shared/network/color_manager.h"

#include <QAbstractItemView>
#include <QEvent>
#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>
#include <QVariantAnimation>

#include <algorithm>

namespace {

// Writes the colour as #AARRGGBB, which Qt style sheets accept, so a translucent colour keeps its
// alpha.
QString hex(const QColor &color)
{
    return color.name(QColor::HexArgb);
}

// The field menu: the searched field's label and a filter icon in a small tinted box.
class FilterMenu : public QComboBox {
public:
    explicit FilterMenu(QWidget *parent) : QComboBox(parent)
    {
        setObjectName(QStringLiteral("filterMenu"));
        setCursor(Qt::PointingHandCursor);
        QFont font = this->font();
        font.setPixelSize(13);
        font.setWeight(QFont::Medium);
        setFont(font);
        view()->setStyleSheet(
            QStringLiteral("background: %1; color: %2;").arg(hex(ColorManager::white), hex(QColor(0, 0, 0, 222))));
    }

    // Adds up what paintEvent draws: 8 px padding, the text, a 4 px gap, the 20 px icon and 8 px
    // padding. A text 50 px wide gives 90 by 32. Change both methods together.
    QSize sizeHint() const override
    {
        const int text = fontMetrics().horizontalAdvance(currentText());
        return {8 + text + 4 + 20 + 8, 32};
    }
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QColor fill = ColorManager::primaryBTNColorYellow;
        fill.setAlphaF(0.3f);
        painter.setPen(QPen(ColorManager::primaryBTNColorYellow, 1));
        painter.setBrush(fill);
        // The half-pixel inset centres the 1 px outline on whole pixels and keeps it inside the
        // widget.
        painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 8, 8);
        const QRect inner = rect().adjusted(8, 0, -8, 0);
        painter.setPen(QColor(0, 0, 0, 222));
        painter.drawText(inner.adjusted(0, 0, -24, 0), Qt::AlignVCenter | Qt::AlignLeading, currentText());
        // QRect::right() is the last pixel inside, so minus 19 makes the 20 px icon end exactly
        // there. At a width of 90, inner runs from 8 to 81, the icon from 62 to 81 and the text
        // from 8 to 57.
        painter.drawPixmap(inner.right() - 19, inner.top() + (inner.height() - 20) / 2,
                           MaterialIcon::pixmap(MaterialIcon::filterList, 20, ColorManager::mainColor));
    }
};

QToolButton *iconButton(MaterialIcon::Glyph glyph, const QString &name, QWidget *parent)
{
    auto *button = new QToolButton(parent);
    button->setObjectName(name);
    button->setIcon(MaterialIcon::icon(glyph, 24, ColorManager::mainColor));
    button->setIconSize(QSize(24, 24));
    button->setAutoRaise(true);
    button->setCursor(Qt::PointingHandCursor);
    return button;
}

} // namespace

// _lastResult copies _items, not the moved-from argument; this works because _items is declared
// earlier in the class and so is filled first.
SearchFieldWithFilter::SearchFieldWithFilter(Json::Array items, QList<SearchFilter> filters, QString selectedKey,
                                             SearchCallback onSearch, QWidget *parent)
    : QWidget(parent), _items(std::move(items)), _filters(std::move(filters)),
      _selectedFilterKey(std::move(selectedKey)), _lastResult(_items), _onSearch(std::move(onSearch))
{
    // Has to come before _fillMenu, which can only make the selected key current if the list holds
    // it.
    _ensureSelectedKeyExists();

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setAlignment(Qt::AlignTop);

    _searchButton = iconButton(MaterialIcon::search, QStringLiteral("searchButton"), this);
    column->addWidget(_searchButton, 0, Qt::AlignLeading | Qt::AlignTop);

    _openLook = new QWidget(this);
    auto *row = new QHBoxLayout(_openLook);
    row->setContentsMargins(0, 0, 0, 0);
    _field = new QLineEdit(_openLook);
    _field->setObjectName(QStringLiteral("searchField"));
    _field->setStyleSheet(
        QStringLiteral("QLineEdit { background: %1; padding: 16px; border-radius: 12px;"
                       " border: 1px solid %2; color: black; }"
                       "QLineEdit:focus { border: 1.5px solid %3; }")
            .arg(hex(ColorManager::white), hex(ColorManager::primaryBTNColorYellow), hex(ColorManager::mainColor)));
    // The menu and close button are laid out inside the line edit itself, so the typed text needs
    // the margins set by _keepTextClearOfEndControls.
    auto *end = new QHBoxLayout(_field);
    setStartEndMargins(end, 0, 0, 8, 0);
    end->setSpacing(4);
    end->addStretch();
    _menu = new FilterMenu(_field);
    end->addWidget(_menu);
    _closeButton = iconButton(MaterialIcon::close, QStringLiteral("closeButton"), _field);
    end->addWidget(_closeButton);
    row->addWidget(_field);
    column->addWidget(_openLook);
    _openLook->hide();

    _grow = new QVariantAnimation(this);
    _grow->setDuration(300);
    // The growth works by capping the maximum height of the look that _open names; the cast only
    // gives both branches one type.
    connect(_grow, &QVariantAnimation::valueChanged, this, [this](const QVariant &value) {
        if (QWidget *look = _open ? _openLook : static_cast<QWidget *>(_searchButton))
            look->setMaximumHeight(value.toInt());
    });
    // Lifts the cap from both looks, since one whose growth was interrupted by a quick open or
    // close still carries a partial height.
    connect(_grow, &QVariantAnimation::finished, this, [this] {
        _openLook->setMaximumHeight(QWIDGETSIZE_MAX);
        _searchButton->setMaximumHeight(QWIDGETSIZE_MAX);
    });

    _fillMenu();
    connect(_searchButton, &QToolButton::clicked, this, &SearchFieldWithFilter::_openField);
    connect(_closeButton, &QToolButton::clicked, this, &SearchFieldWithFilter::_close);
    // textEdited fires for the user's typing only, so the clear() in _close does not start a
    // search.
    connect(_field, &QLineEdit::textEdited, this, &SearchFieldWithFilter::_performSearch);
    connect(_menu, &QComboBox::activated, this, [this](int index) {
        _selectedFilterKey = _menu->itemData(index).toString();
        _ensureSelectedKeyExists();
        _fillMenu();
        _performSearch(_field->text());
    });
}

void SearchFieldWithFilter::setItems(Json::Array items)
{
    _items = std::move(items);
}

// Example: key "name" and text "AL" keep a row named "Dalia" and drop one whose name is null. An
// empty text is contained in every value, so it returns all items, even those that are not
// objects.
Json::Array SearchFieldWithFilter::search(const Json::Array &items, const QString &key, const QString &text)
{
    const QString needle = text.toLower();
    const std::string field = key.toStdString();
    Json::Array result;
    for (const Json::Value &item : items) {
        QString value;
        if (const Json::Object *object = item.if_object()) {
            if (const auto found = object->find(field); found != object->end() && !found->value().is_null())
                value = QString::fromStdString(Json::mapText(found->value()));
        }
        if (value.toLower().contains(needle))
            result.push_back(item);
    }
    return result;
}

// The result is stored before the callback runs, so a callback that asks for lastResult() sees the
// new rows. An empty callback is skipped, as calling one would throw.
void SearchFieldWithFilter::_performSearch(const QString &text)
{
    _lastResult = search(_items, _selectedFilterKey, text);
    if (_onSearch)
        _onSearch(_lastResult, _open);
}

// A selected key that is not among the filters is added with the key as its own label: "phone"
// becomes a menu entry reading "phone".
void SearchFieldWithFilter::_ensureSelectedKeyExists()
{
    for (const SearchFilter &filter : std::as_const(_filters)) {
        if (filter.key == _selectedFilterKey)
            return;
    }
    _filters.append(SearchFilter{_selectedFilterKey, _selectedFilterKey});
}

QString SearchFieldWithFilter::_getFilterLabel(const QString &key) const
{
    for (const SearchFilter &filter : _filters) {
        if (filter.key == key)
            return filter.label;
    }
    return key;
}

// Rebuilds the menu with its signals held back, then renews the placeholder and the text margins,
// because both depend on the selected label and its width.
void SearchFieldWithFilter::_fillMenu()
{
    const QSignalBlocker quiet(_menu);
    _menu->clear();
    for (const SearchFilter &filter : std::as_const(_filters)) {
        _menu->addItem(filter.label, filter.key);
        if (filter.key == _selectedFilterKey)
            _menu->setCurrentIndex(_menu->count() - 1);
    }
    _menu->updateGeometry();
    _field->setPlaceholderText(_getFilterLabel(_selectedFilterKey) + QStringLiteral("..."));
    _keepTextClearOfEndControls();
}

// The 4 and the 8 repeat the spacing and end margin given to the inner layout in the constructor.
// A menu 90 wide and a close button 32 wide reserve 90 + 4 + 32 + 8 = 134 px.
void SearchFieldWithFilter::_keepTextClearOfEndControls()
{
    // Text margins stay on the sides they are given; the end controls sit on
    // the left in a right-to-left field.
    const int end = _menu->sizeHint().width() + 4 + std::max(32, _closeButton->sizeHint().width()) + 8;
    if (layoutDirection() == Qt::RightToLeft)
        _field->setTextMargins(end, 0, 0, 0);
    else
        _field->setTextMargins(0, 0, end, 0);
}

void SearchFieldWithFilter::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    // A direction change can arrive before the constructor has made these controls; their null
    // defaults make this check work.
    if (event->type() == QEvent::LayoutDirectionChange && _menu && _closeButton)
        _keepTextClearOfEndControls();
}

// Stops a running growth first, then restarts from 0 up to the look's hinted height. The size hint
// does not depend on the height cap.
void SearchFieldWithFilter::_showLook(QWidget *look)
{
    _searchButton->setVisible(look == _searchButton);
    _openLook->setVisible(look == _openLook);
    _grow->stop();
    _grow->setStartValue(0);
    _grow->setEndValue(look->sizeHint().height());
    _grow->start();
}

void SearchFieldWithFilter::_openField()
{
    _open = true;
    _showLook(_openLook);
    _field->setFocus();
    // The empty search tells the callback that the box is now open and gives it all the rows.
    _performSearch(QString());
}

// Resets the text and _lastResult directly and reports once with the flag false, so the list gets
// its full rows back.
void SearchFieldWithFilter::_close()
{
    _open = false;
    _field->clear();
    _lastResult = _items;
    _showLook(_searchButton);
    if (_onSearch)
        _onSearch(_items, false);
}
