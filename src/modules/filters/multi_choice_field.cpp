/*
 * Shows the names of the selected ids in a painted box and lets a dialog change the selection. Ids
 * and items are held apart: _selected fixes the order, _items supplies the names, and a change to
 * either, or to the hint, redraws the text through _show(). A left click runs choose(), whose
 * result comes back through setSelectedIds() and so is also signalled.
 */
#include "modules/filters/multi_choice_field.h"

#include "shared/network/color_manager.h"
#include "widgets/text/plain_label.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>

#include <algorithm>

namespace {

constexpr int maxShownLines = 10;

} // namespace

MultiChoiceField::MultiChoiceField(const QString &label, const QPixmap &icon, QWidget *parent)
    : QWidget(parent), _label(label), _hint(QStringLiteral("Select ") + label)
{
    _dialog.title = label;
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(16, 12, 16, 12);
    row->setSpacing(8);
    _text = new PlainLabel(this);
    _text->setObjectName(QStringLiteral("shown"));
    QFont font(QStringLiteral("DMSans"));
    font.setPixelSize(16);
    font.setWeight(QFont::Medium);
    _text->setFont(font);
    row->addWidget(_text, 1);
    auto *picture = new PlainLabel(this);
    picture->setPixmap(icon);
    row->addWidget(picture);
    _show();
}

void MultiChoiceField::setHint(QString hint)
{
    _hint = std::move(hint);
    _show();
}

void MultiChoiceField::setDialogOptions(SelectionDialogOptions options)
{
    _dialog = std::move(options);
    _dialog.title = _label;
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
    // Sent on each call, even when the ids are the same as before.
    emit selectionChanged(_selected);
}

QString MultiChoiceField::shownText() const
{
    if (_selected.isEmpty())
        return _hint;
    QStringList lines;
    for (const QString &id : _selected) {
        const auto found =
            std::find_if(_items.cbegin(), _items.cend(), [&id](const ChoiceItem &item) { return item.id == id; });
        // An id without an item gives an empty line instead of being dropped, so ids set before
        // the items arrive keep their place and get their names at the next setItems().
        lines.append(found == _items.cend() ? QString() : found->name);
    }
    return lines.join(u'\n');
}

void MultiChoiceField::_show()
{
    const QString text = shownText();
    QStringList lines = text.split(u'\n');
    // Twelve names show as ten lines, the tenth ending in an ellipsis; shownText() still returns
    // all twelve.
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
    // The field may be destroyed while the dialog is open. No result leaves the selection as it
    // was, whereas an empty list clears it.
    const QPointer<MultiChoiceField> self(this);
    const std::optional<QStringList> chosen = co_await showSelectionDialog(this, _items, _selected, _dialog);
    if (self && chosen)
        self->setSelectedIds(*chosen);
}

void MultiChoiceField::mouseReleaseEvent(QMouseEvent *event)
{
    // Moving off the box before letting go cancels the click.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        choose();
}

void MultiChoiceField::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath shape;
    // The inset is half the 1.5 pixel pen, so the whole stroke falls inside the widget and is not
    // cut off.
    shape.addRoundedRect(QRectF(rect()).adjusted(0.75, 0.75, -0.75, -0.75), 12, 12);
    painter.fillPath(shape, Qt::white);
    painter.setPen(QPen(ColorManager::primaryBTNColorYellow, 1.5));
    painter.drawPath(shape);
}
