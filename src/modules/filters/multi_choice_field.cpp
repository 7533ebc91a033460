#include "modules/filters/multi_choice_field.h"

#include "platform/alert_dialog.h"
#include "platform/material_icon.h"
#include "platform/navigator.h"
#include "shared/network/color_manager.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

namespace {

constexpr int maxShownLines = 10;

QString textOf(const Json::Object &item, std::string_view key)
{
    const Json::Value *value = item.if_contains(key);
    if (!value || value->is_null())
        return {};
    return value->is_string() ? Json::toQString(value->get_string()) : QString::fromStdString(Json::mapText(*value));
}

QFont abeeZee(int size, int weight = QFont::Normal)
{
    QFont font(QStringLiteral("ABeeZee"));
    font.setPixelSize(size);
    font.setWeight(QFont::Weight(weight));
    return font;
}

// The search field over the tick rows; the working selection survives every search.
class TickList : public QWidget {
    Q_OBJECT
public:
    TickList(QList<ChoiceItem> items, QStringList selected) : _items(std::move(items)), _selected(std::move(selected))
    {
        auto *column = new QVBoxLayout(this);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(10);
        auto *search = new QLineEdit(this);
        search->setObjectName(QStringLiteral("search"));
        search->setPlaceholderText(QStringLiteral("Search"));
        search->addAction(MaterialIcon::icon(MaterialIcon::search, 20, QColor(0, 0, 0, 138)),
                          QLineEdit::LeadingPosition);
        search->setStyleSheet(QStringLiteral("QLineEdit { border: 1px solid #FDE3B5; border-radius: 4px; "
                                             "padding: 10px 8px; background: white; }"
                                             "QLineEdit:focus { border: 2px solid #6758EA; padding: 9px 7px; }"));
        column->addWidget(search);
        _rows = new QListWidget(this);
        _rows->setObjectName(QStringLiteral("rows"));
        _rows->setFixedHeight(200);
        _rows->setMinimumWidth(320);
        _rows->setFrameShape(QFrame::NoFrame);
        column->addWidget(_rows);
        connect(search, &QLineEdit::textChanged, this, &TickList::_filter);
        connect(_rows, &QListWidget::itemChanged, this, &TickList::_ticked);
        _filter(QString());
    }

    QStringList selection() const { return _selected; }

private:
    // Rebuilds the rows from all items: those whose name contains the text, whatever the case.
    void _filter(const QString &search)
    {
        const QSignalBlocker quiet(_rows);
        const QString wanted = search.toLower();
        _rows->clear();
        for (const ChoiceItem &item : _items) {
            if (!item.name.toLower().contains(wanted))
                continue;
            auto *row = new QListWidgetItem(item.name, _rows);
            row->setData(Qt::UserRole, item.id);
            row->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable);
            row->setCheckState(_selected.contains(item.id) ? Qt::Checked : Qt::Unchecked);
        }
    }

    void _ticked(QListWidgetItem *row)
    {
        const QString id = row->data(Qt::UserRole).toString();
        if (row->checkState() == Qt::Checked)
            _selected.append(id);
        else
            _selected.removeOne(id);
    }

    QList<ChoiceItem> _items;
    QStringList _selected;
    QListWidget *_rows;
};

} // namespace

QList<ChoiceItem> choiceItems(const Json::Array &items)
{
    QList<ChoiceItem> choices;
    for (const Json::Value &element : items) {
        if (const Json::Object *item = element.if_object())
            choices.append({textOf(*item, "id"), textOf(*item, "name")});
    }
    return choices;
}

QCoro::Task<std::optional<QStringList>> showSelectionDialog(QObject *context, QList<ChoiceItem> items,
                                                            QStringList selectedIds, QString titleText)
{
    Navigator *navigator = Navigator::of(context);
    if (!navigator)
        co_return std::nullopt;
    auto *title = new QLabel(titleText);
    title->setFont(abeeZee(20, QFont::DemiBold));
    QPalette palette = title->palette();
    palette.setColor(QPalette::WindowText, ColorManager::mainColor);
    title->setPalette(palette);
    auto *ticks = new TickList(std::move(items), std::move(selectedIds));
    auto *done = new QPushButton(QStringLiteral("Done"));
    done->setObjectName(QStringLiteral("done"));
    done->setFlat(true);
    done->setFont(abeeZee(16));
    done->setStyleSheet(QStringLiteral("QPushButton { color: #0F172A; padding: 8px 12px; border: none; }"));
    auto *dialog = new AlertDialog(title, ticks, {done}, {});
    dialog->setObjectName(QStringLiteral("multiSelectionDialog"));
    QObject::connect(done, &QPushButton::clicked, dialog, [navigator = QPointer<Navigator>(navigator), dialog, ticks] {
        if (navigator)
            navigator->close(dialog, QVariant::fromValue(ticks->selection()));
    });
    RouteOptions options;
    options.kind = RouteKind::Dialog;
    const QVariant closed = co_await navigator->push(dialog, options);
    if (!closed.isValid())
        co_return std::nullopt;
    co_return closed.toStringList();
}

MultiChoiceField::MultiChoiceField(const QString &label, const QPixmap &icon, QWidget *parent)
    : QWidget(parent), _label(label)
{
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(16, 12, 16, 12);
    row->setSpacing(8);
    _text = new QLabel(this);
    _text->setObjectName(QStringLiteral("shown"));
    QFont font(QStringLiteral("DMSans"));
    font.setPixelSize(16);
    font.setWeight(QFont::Medium);
    _text->setFont(font);
    row->addWidget(_text, 1);
    auto *picture = new QLabel(this);
    picture->setPixmap(icon);
    row->addWidget(picture);
    _show();
}

void MultiChoiceField::setItems(QList<ChoiceItem> items)
{
    _items = std::move(items);
    _show();
}

void MultiChoiceField::setSelectedIds(QStringList ids)
{
    _selected = std::move(ids);
    _show();
    emit selectionChanged(_selected);
}

QString MultiChoiceField::shownText() const
{
    if (_selected.isEmpty())
        return QStringLiteral("Select ") + _label;
    QStringList lines;
    for (const QString &id : _selected) {
        const auto found =
            std::find_if(_items.cbegin(), _items.cend(), [&id](const ChoiceItem &item) { return item.id == id; });
        lines.append(found == _items.cend() ? QString() : found->name);
    }
    return lines.join(u'\n');
}

void MultiChoiceField::_show()
{
    const QString text = shownText();
    QStringList lines = text.split(u'\n');
    if (lines.size() > maxShownLines) {
        lines = lines.mid(0, maxShownLines);
        lines.last() += QChar(0x2026);
    }
    _text->setText(lines.join(u'\n'));
    QPalette palette = _text->palette();
    palette.setColor(QPalette::WindowText, showsHint() ? QColor(0, 0, 0, 138) : QColor(Qt::black));
    _text->setPalette(palette);
}

QCoro::Task<> MultiChoiceField::choose()
{
    const QPointer<MultiChoiceField> self(this);
    const std::optional<QStringList> chosen = co_await showSelectionDialog(this, _items, _selected, _label);
    if (self && chosen)
        self->setSelectedIds(*chosen);
}

void MultiChoiceField::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        choose();
}

void MultiChoiceField::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath shape;
    shape.addRoundedRect(QRectF(rect()).adjusted(0.75, 0.75, -0.75, -0.75), 12, 12);
    painter.fillPath(shape, Qt::white);
    painter.setPen(QPen(ColorManager::primaryBTNColorYellow, 1.5));
    painter.drawPath(shape);
}

#include "multi_choice_field.moc"
