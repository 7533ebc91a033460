/*
 * Builds a labelled line edit with an optional suffix button and a hidden error line, and keeps
 * its text in step with a TextEditingController when one is given. validate() runs the validator
 * and shows or hides the error line; whether that line is hidden is also what _updateLook() reads
 * to colour the underline. Text changes go through _recheck(), and focus changes reach
 * _updateLook() through an event filter on the edit.
 */
#include "shared/components/default_form_field.h"

#include "platform/leading_edge.h"
#include "shared/network/color_manager.h"
#include "widgets/text/plain_label.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QVBoxLayout>

namespace {

const QColor errorColor = QColor::fromRgba(0xFFB3261E);

QFont dmSans(int size, int weight)
{
    QFont font(QStringLiteral("DMSans"));
    font.setPixelSize(size);
    font.setWeight(QFont::Weight(weight));
    return font;
}

Qt::InputMethodHints hintsFor(KeyboardType type)
{
    // These hints only steer an on-screen keyboard; they do not keep other characters out, so the
    // validator can still meet them.
    switch (type) {
    case KeyboardType::emailAddress: return Qt::ImhEmailCharactersOnly | Qt::ImhNoAutoUppercase;
    case KeyboardType::phone: return Qt::ImhDialableCharactersOnly;
    case KeyboardType::number: return Qt::ImhFormattedNumbersOnly;
    case KeyboardType::visiblePassword: return Qt::ImhNoAutoUppercase | Qt::ImhNoPredictiveText;
    case KeyboardType::name:
    case KeyboardType::text: break;
    }
    return Qt::ImhNone;
}

QString hex(const QColor &color)
{
    return color.name(QColor::HexRgb);
}

} // namespace

DefaultFormField::DefaultFormField(TextEditingController *controller, const QString &label,
                                   std::function<void(const QString &)> onSubmitted, KeyboardType keyboardType,
                                   FieldValidator validator, const DefaultFormFieldOptions &options, QWidget *parent)
    : QWidget(parent), _validator(std::move(validator))
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(2);

    _label = new PlainLabel(label, this);
    alignToLeadingEdge(_label);
    _label->setFont(dmSans(15, QFont::DemiBold));
    _label->setStyleSheet(QStringLiteral("color: %1;").arg(hex(ColorManager::mainColor)));
    column->addWidget(_label);

    auto *row = new QHBoxLayout;
    row->setSpacing(0);
    // The starting text is set before the signals are connected, so it triggers no check.
    _edit = new QLineEdit(controller ? controller->text() : QString(), this);
    _edit->setFont(dmSans(15, options.textFontWeight));
    _edit->setInputMethodHints(hintsFor(keyboardType));
    _edit->setEchoMode(options.isPassword ? QLineEdit::Password : QLineEdit::Normal);
    // Focus events go to the inner edit, not to this widget, so they have to be watched from here
    // to restyle the underline.
    _edit->installEventFilter(this);
    row->addWidget(_edit, 1);
    if (options.suffix) {
        _suffix = new QToolButton(this);
        _suffix->setIcon(MaterialIcon::icon(*options.suffix, 24, options.suffixIconColor));
        _suffix->setIconSize(QSize(24, 24));
        _suffix->setAutoRaise(true);
        _suffix->setCursor(Qt::PointingHandCursor);
        if (options.suffixPressed)
            connect(_suffix, &QToolButton::clicked, this, options.suffixPressed);
        row->addWidget(_suffix);
    }
    column->addLayout(row);

    _error = new PlainLabel(this);
    alignToLeadingEdge(_error);
    _error->setFont(dmSans(12, QFont::Normal));
    _error->setStyleSheet(QStringLiteral("color: %1;").arg(hex(errorColor)));
    _error->hide();
    column->addWidget(_error);

    if (controller) {
        // textEdited reports only the user's typing, not setText(), so text coming from the
        // controller is not sent back to it.
        connect(_edit, &QLineEdit::textEdited, controller, &TextEditingController::setText);
        connect(controller, &TextEditingController::textChanged, _edit, [this](const QString &text) {
            // The user's own typing comes back through this signal; setting the same text again
            // would throw the cursor to the end and clear the undo history.
            if (_edit->text() != text)
                _edit->setText(text);
        });
    }
    // textChanged covers both typing and text set by the controller, so a shown error is rechecked
    // in either case.
    connect(_edit, &QLineEdit::textChanged, this, &DefaultFormField::_recheck);
    if (onSubmitted)
        connect(_edit, &QLineEdit::returnPressed, this, [this, onSubmitted] { onSubmitted(_edit->text()); });
    // This reads both the edit and the error line, so it has to come after both are built.
    _updateLook();
}

bool DefaultFormField::validate()
{
    // Without a validator any text passes. A returned string counts as a problem even when it is
    // empty, since only its presence is tested.
    const std::optional<QString> problem = _validator ? _validator(_edit->text()) : std::nullopt;
    _error->setText(problem.value_or(QString()));
    _error->setVisible(problem.has_value());
    // This must follow the change of visibility, because the underline takes its colour from it.
    _updateLook();
    return !problem;
}

void DefaultFormField::_recheck()
{
    // A field that is not marked is left alone while the user types, so no error appears before
    // the first validate().
    if (isMarked())
        validate();
}

bool DefaultFormField::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == _edit && (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut))
        _updateLook();
    // The event is only observed here and passed on, so the edit still handles its own focus
    // change.
    return QWidget::eventFilter(watched, event);
}

// The underline: dark when enabled, the main colour while focused, red in error.
void DefaultFormField::_updateLook()
{
    const bool focused = _edit->hasFocus();
    // isHidden() tells whether the error line was hidden explicitly, so this also works before the
    // window is shown, when isVisible() would be false. An error outranks focus for the colour,
    // while focus alone sets the width: 2 pixels instead of 1.
    const QColor line = !_error->isHidden() ? errorColor
                        : focused           ? ColorManager::mainColor
                                            : ColorManager::mainColorDark;
    _edit->setStyleSheet(QStringLiteral("QLineEdit { background: transparent; color: black; border: none; "
                                        "border-bottom: %1px solid %2; border-radius: 0px; padding: 6px 0px; "
                                        "selection-background-color: %3; }")
                             .arg(focused ? 2 : 1)
                             .arg(hex(line), hex(ColorManager::mainColorWhite)));
}

DefaultFormField *defaultFormField(TextEditingController *controller, const QString &label,
                                   std::function<void(const QString &)> onSubmitted, KeyboardType keyboardType,
                                   FieldValidator validator, const DefaultFormFieldOptions &options)
{
    // The field is created without a parent, so it belongs to the caller until it is placed in a
    // layout or given one.
    return new DefaultFormField(controller, label, std::move(onSubmitted), keyboardType, std::move(validator), options);
}
