/*
 * Wraps a line editor or a plain text area and paints the outline and the moving label itself.
 * User edits run through _edited, which formats and limits the text, writes it back to the editor
 * if it changed and hands it to the controller. Changes made on the controller come back through
 * its signal and are written into the editor. _kept holds the last accepted text: formatters get
 * it as the old value, and the text area uses it to recognise changes that came from code.
 */
#include "widgets/formFields/outlined_text_field.h"
#include "widgets/text/plain_label.h"

#include "shared/utilities/bidi_text.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QTextBlock>
#include <QVBoxLayout>

namespace {

constexpr int labelRise = 8; // the box starts below the floating label's middle
constexpr int floatingSize = 12;

QFont family(const QString &name, int size)
{
    QFont font;
    // Without a name the application's default family stays.
    if (!name.isEmpty())
        font.setFamily(name);
    font.setPixelSize(size);
    return font;
}

// Writes the alpha first, so opaque grey 0x616161 becomes "#ff616161" and a translucent colour
// stays translucent in the style sheet.
QString css(const QColor &color)
{
    return color.name(QColor::HexArgb);
}

} // namespace

OutlinedTextField::OutlinedTextField(TextEditingController *controller, const QString &label, FieldValidator validator,
                                     bool enabled, OutlinedFieldLook look, bool multiLine, int minLines, int maxLength,
                                     QWidget *parent)
    : QWidget(parent), _look(std::move(look)), _labelText(label), _validator(std::move(validator)),
      _controller(controller), _minLines(std::max(1, minLines)), _maxLength(std::max(0, maxLength))
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, labelRise, 0, 0);
    column->setSpacing(4);
    auto *box = new QWidget(this);
    box->setObjectName(QStringLiteral("box"));
    auto *row = new QHBoxLayout(box);
    row->setContentsMargins(_look.padding);
    row->setSpacing(0);
    _prefix = new PlainLabel(box);
    _prefix->hide();
    row->addWidget(_prefix, 0, multiLine ? Qt::AlignTop : Qt::AlignVCenter);

    const QString initial = controller ? _limited(controller->text()) : QString();
    if (multiLine) {
        _area = new QPlainTextEdit(initial, box);
        _area->setFrameShape(QFrame::NoFrame);
        _area->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        _area->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        _area->document()->setDocumentMargin(0);
        _area->setTabChangesFocus(true);
        _area->installEventFilter(this);
        // textChanged fires for changes made by code too, so a text equal to _kept is taken as
        // already handled. The line editor's textEdited, used below, needs no such test because it
        // reports only the user's edits.
        connect(_area, &QPlainTextEdit::textChanged, this, [this] {
            if (_area->toPlainText() != _kept)
                _edited(_area->toPlainText());
            _fitArea();
        });
        row->addWidget(_area, 1);
    } else {
        _line = new QLineEdit(initial, box);
        // The editor stops overlong typing itself; _limited is still needed for formatters that
        // lengthen the text and for texts from the controller.
        if (_maxLength > 0)
            _line->setMaxLength(_maxLength);
        _line->setFrame(false);
        _line->installEventFilter(this);
        connect(_line, &QLineEdit::textEdited, this, &OutlinedTextField::_edited);
        row->addWidget(_line, 1);
    }
    _kept = initial;
    input()->setFont(family(_look.textFamily, _look.textSize));
    input()->setEnabled(enabled);
    _prefix->setFont(input()->font());
    column->addWidget(box);

    auto *footer = new QHBoxLayout;
    footer->setContentsMargins(12, 0, 12, 0);
    _error = new PlainLabel(this);
    _error->setWordWrap(true);
    _error->setFont(family(_look.labelFamily, 12));
    _error->setStyleSheet(QStringLiteral("color: %1;").arg(css(_look.errorBorder)));
    _error->hide();
    footer->addWidget(_error, 1);
    footer->addStretch();
    _counter = new PlainLabel(this);
    _counter->setFont(family(_look.labelFamily, 12));
    _counter->setStyleSheet(QStringLiteral("color: %1;").arg(css(_look.counterColor)));
    _counter->setVisible(_maxLength > 0);
    footer->addWidget(_counter, 0, Qt::AlignTop | Qt::AlignTrailing);
    column->addLayout(footer);

    if (controller) {
        connect(controller, &TextEditingController::textChanged, this, [this](const QString &text) {
            // Ends the echo: _edited has already updated the editor when it sets the controller's
            // text, so the signal coming back finds no difference.
            if (text == this->text())
                return;
            // Must be set before the editor's text, or the text area's textChanged would treat the
            // new text as a user's edit. Formatters are not run on this path.
            _kept = _limited(text);
            if (_line)
                _line->setText(_kept);
            else
                _area->setPlainText(_kept);
            _recheck();
            _updateLook();
        });
    }
    _fitArea();
    _updateLook();
}

// The constructor creates exactly one of _line and _area, depending on multiLine; the other stays
// null.
QWidget *OutlinedTextField::input() const
{
    return _line ? static_cast<QWidget *>(_line) : _area;
}

QString OutlinedTextField::text() const
{
    return _line ? _line->text() : _area->toPlainText();
}

// Every edit passes the formatters, then the length limit, then reaches the controller.
void OutlinedTextField::_edited(const QString &edited)
{
    QString text = edited;
    // Formatters run in list order, each getting the last accepted text and the result of the one
    // before it.
    for (const InputFormatter &format : std::as_const(_formatters))
        text = format(_kept, text);
    // Cut after formatting, since a formatter may add characters: with a limit of 255, a result of
    // 300 keeps its first 255.
    text = _limited(text);
    _kept = text;
    // The editor is rewritten only when the text was altered; setting it on each keystroke would
    // lose the undo history and move the cursor.
    if (text != edited) {
        if (_line) {
            // Keeps the cursor in place, or at the end of a shortened text: position 6 in a text
            // cut to 5 becomes 5.
            const int cursor = std::min(_line->cursorPosition(), int(text.size()));
            _line->setText(text);
            _line->setCursorPosition(cursor);
        } else {
            // Silences textChanged for this rewrite; the handler that called _edited adjusts the
            // height afterwards.
            const QSignalBlocker quiet(_area);
            const int cursor = std::min(_area->textCursor().position(), int(text.size()));
            _area->setPlainText(text);
            QTextCursor moved = _area->textCursor();
            moved.setPosition(cursor);
            _area->setTextCursor(moved);
        }
    }
    if (_controller)
        _controller->setText(text);
    _recheck();
    _updateLook();
}

void OutlinedTextField::_recheck()
{
    if (hasError())
        validate();
}

QString OutlinedTextField::_limited(const QString &text) const
{
    // A limit of 0 means none. Lengths are counted in UTF-16 units, so an emoji usually takes two
    // or more, here as in the counter.
    return _maxLength > 0 ? text.left(_maxLength) : text;
}

bool OutlinedTextField::validate()
{
    // A problem with an empty message still fails the check and shows the blank error line, which
    // is what turns the field red. Without a validator each text passes.
    const std::optional<QString> problem = _validator ? _validator(text()) : std::nullopt;
    _error->setText(problem.value_or(QString()));
    _error->setVisible(problem.has_value());
    if (problem) {
        const int lines = _look.errorMaxLines;
        // Caps the height of the wrapped message: 3 lines at a spacing of 15 allow 45 pixels, and
        // text beyond that is cut off.
        _error->setMaximumHeight(_error->fontMetrics().lineSpacing() * lines);
    }
    _updateLook();
    return !problem;
}

bool OutlinedTextField::labelFloats() const
{
    // An empty field without focus shows its label inside the box, where the text would be;
    // otherwise the label moves up to the border.
    return input()->hasFocus() || !text().isEmpty();
}

void OutlinedTextField::setPrefixText(const QString &prefix)
{
    _prefix->setText(prefix);
    _updateLook();
}

void OutlinedTextField::setInputMethodHints(Qt::InputMethodHints hints)
{
    input()->setInputMethodHints(hints);
}

bool OutlinedTextField::eventFilter(QObject *watched, QEvent *event)
{
    // Focus decides the label's place, the prefix and the border, so both directions need a new
    // look. The event itself still goes on to the editor.
    if (watched == input() && (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut))
        _updateLook();
    return QWidget::eventFilter(watched, event);
}

void OutlinedTextField::_updateLook()
{
    const bool enabled = input()->isEnabled();
    const QColor color = enabled ? _look.textColor : _look.disabledTextColor;
    const QString style = QStringLiteral("background: transparent; border: none; color: %1;"
                                         " selection-background-color: %2;")
                              .arg(css(color), css(_look.focusedBorder.lighter(160)));
    if (_line)
        _line->setStyleSheet(QStringLiteral("QLineEdit { %1 }").arg(style));
    else
        _area->setStyleSheet(QStringLiteral("QPlainTextEdit { %1 }").arg(style));
    _prefix->setStyleSheet(QStringLiteral("color: %1;").arg(css(color)));
    // The prefix stays hidden while the label rests in the box, as the two would compete for the
    // same space.
    _prefix->setVisible(!_prefix->text().isEmpty() && labelFloats());
    if (_maxLength > 0)
        _counter->setText(QStringLiteral("%1/%2").arg(text().size()).arg(_maxLength));
    // The outline and the label come from paintEvent, so restyling the child widgets alone would
    // not refresh them.
    update();
}

void OutlinedTextField::_fitArea()
{
    if (!_area)
        return;
    // For a plain text document the layout gives its height in lines, not pixels, wrapped lines
    // included. With a minimum of 5 and a line spacing of 18, 3 lines give 5 * 18 + 4 = 94 pixels
    // and 7 lines give 130.
    const int lines = std::max(_minLines, int(_area->document()->size().height()));
    _area->setFixedHeight(lines * _area->fontMetrics().lineSpacing() + 4);
}

void OutlinedTextField::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // A new width wraps the text differently, which changes the number of lines.
    _fitArea();
}

QRectF OutlinedTextField::_boxRect() const
{
    // Finds the box by the object name the constructor gives it, so the two names must stay equal.
    const QWidget *box = findChild<QWidget *>(QStringLiteral("box"));
    return QRectF(box->geometry());
}

QFont OutlinedTextField::_labelFont(bool floating) const
{
    return family(_look.labelFamily, floating ? floatingSize : _look.textSize);
}

void OutlinedTextField::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const bool enabled = input()->isEnabled();
    const bool focused = input()->hasFocus();
    // isHidden tells whether the error line was hidden explicitly, whereas isVisible would also be
    // false while the window is not shown.
    const bool error = !_error->isHidden();
    QColor border = _look.enabledBorder;
    double width = _look.enabledWidth;
    double radius = _look.radius;
    // Disabled outranks error, and error outranks focus. A disabled field with an error therefore
    // has the disabled border, though its label below still takes the error colour.
    if (!enabled) {
        border = _look.disabledBorder;
        width = _look.disabledWidth;
        radius = _look.disabledRadius;
    } else if (error) {
        border = _look.errorBorder;
        width = focused ? _look.focusedErrorWidth : _look.errorWidth;
    } else if (focused) {
        border = _look.focusedBorder;
        width = _look.focusedWidth;
    }
    // A stroke is centred on its path, so the path moves in by half the width: a 2-pixel border
    // moves in by 1 and stays within the box.
    const QRectF box = _boxRect().adjusted(width / 2, width / 2, -width / 2, -width / 2);
    if (!enabled && _look.disabledFill.isValid()) {
        QPainterPath fill;
        fill.addRoundedRect(box, radius, radius);
        painter.fillPath(fill, _look.disabledFill);
    }

    const bool floating = labelFloats();
    const QFont font = _labelFont(floating);
    const QFontMetrics metrics(font);
    // The editor's geometry is relative to the box; shifting it by the box's corner gives this
    // widget's coordinates.
    const QRect input = this->input()->geometry().translated(_boxRect().topLeft().toPoint());
    QRectF label;
    if (floating) {
        // Starts 4 pixels before the text column, so the label lines up with the left padding. A
        // label 60 wide gets a gap of 70; the 4-pixel insets below leave 62 for its text, 2 more
        // than it needs before eliding.
        const double left = box.left() + _look.padding.left() - 4;
        label = QRectF(left, box.top() - metrics.height() / 2.0, metrics.horizontalAdvance(_labelText) + 10,
                       metrics.height());
    } else {
        // In a text area the resting label sits on the first line; in a single line it is centred,
        // so a 16-pixel label in a 40-pixel editor starts 12 down.
        label = QRectF(input.left(), input.top() + (_area ? 0 : (input.height() - metrics.height()) / 2.0),
                       input.width(), metrics.height());
    }
    painter.save();
    // Leaves the border undrawn behind the floating label, so no background colour has to be
    // painted over it. The restore below lifts the clip before the label is drawn.
    if (floating)
        painter.setClipRegion(QRegion(rect()).subtracted(QRegion(label.toAlignedRect())));
    painter.setPen(QPen(border, width));
    painter.setBrush(Qt::NoBrush);
    painter.drawRoundedRect(box, radius, radius);
    painter.restore();

    painter.setFont(font);
    painter.setPen(error ? _look.errorBorder : _look.labelColor);
    const QRectF text = floating ? label.adjusted(4, 0, -4, 0) : label;
    painter.drawText(text, Qt::AlignVCenter | Qt::AlignLeading,
                     BidiText::isolated(metrics.elidedText(_labelText, Qt::ElideRight, int(text.width()))));
}
