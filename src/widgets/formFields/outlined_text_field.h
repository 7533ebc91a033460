#pragma once

#include "shared/components/default_form_field.h"

#include <QColor>
#include <QLabel>
#include <QLineEdit>
#include <QMargins>
#include <QPlainTextEdit>
#include <QPointer>
#include <QWidget>

#include <functional>

// Turns the text before an edit and the edited text into the text the field keeps.
using InputFormatter = std::function<QString(const QString &oldText, const QString &newText)>;

// How an outlined field draws itself in each state.
struct OutlinedFieldLook {
    QColor enabledBorder;
    double enabledWidth = 1.5;
    QColor focusedBorder;
    double focusedWidth = 2;
    QColor disabledBorder;
    double disabledWidth = 1;
    double disabledRadius = 4;
    QColor errorBorder = QColor::fromRgba(0xFFB3261E);
    double errorWidth = 1.5;
    double focusedErrorWidth = 2;
    double radius = 8;
    QString labelFamily; // empty: the application font
    QString textFamily;
    QColor labelColor;
    QColor textColor = Qt::black;
    QColor disabledTextColor = Qt::black;
    QColor disabledFill; // invalid: no fill
    QColor counterColor = QColor::fromRgba(0xFF757575);
    int errorMaxLines = 1;
    int textSize = 16;
    QMargins padding{12, 16, 12, 16};
};

// An outlined text input with a floating label, bound to its controller,
// that keeps at most maxLength characters (255 unless told; 0: no limit) and
// shows its validator's error and, with a limit, the count "n/limit" under it.
// A marked field is checked again on every change of its text.
// The base of the form field variants.
class OutlinedTextField : public QWidget, public CheckedField {
    Q_OBJECT
public:
    static constexpr int defaultMaxLength = 255;

    // multiLine: a text area of at least minLines lines that grows with its text.
    OutlinedTextField(TextEditingController *controller, const QString &label, FieldValidator validator, bool enabled,
                      OutlinedFieldLook look, bool multiLine = false, int minLines = 1,
                      int maxLength = defaultMaxLength, QWidget *parent = nullptr);

    // Runs the validator and shows its error; true when valid.
    bool validate();
    QString errorText() const { return _error->isHidden() ? QString() : _error->text(); }
    // Marked by the last validation, with or without a message.
    bool hasError() const { return !_error->isHidden(); }
    bool isMarked() const override { return hasError(); }
    QWidget *focusTarget() const override { return input(); }
    QString labelText() const { return _labelText; }
    QString text() const;
    // Empty without a limit.
    QString counterText() const { return _counter->isHidden() ? QString() : _counter->text(); }
    int maxLength() const { return _maxLength; }
    bool labelFloats() const;
    const OutlinedFieldLook &look() const { return _look; }

    // The input: a line edit, or for a text area a plain text edit.
    QLineEdit *lineEdit() const { return _line; }
    QPlainTextEdit *textArea() const { return _area; }
    QWidget *input() const;

    void setInputFormatters(QList<InputFormatter> formatters) { _formatters = std::move(formatters); }
    // Text in front of the value, shown while the label floats.
    void setPrefixText(const QString &prefix);
    void setInputMethodHints(Qt::InputMethodHints hints);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void _edited(const QString &text);
    void _recheck();
    QString _limited(const QString &text) const;
    void _updateLook();
    void _fitArea();
    QRectF _boxRect() const;
    QFont _labelFont(bool floating) const;

    OutlinedFieldLook _look;
    QString _labelText;
    FieldValidator _validator;
    QPointer<TextEditingController> _controller;
    QList<InputFormatter> _formatters;
    QLineEdit *_line = nullptr;
    QPlainTextEdit *_area = nullptr;
    QLabel *_prefix;
    QLabel *_error;
    QLabel *_counter;
    QString _kept; // the text after the last accepted edit
    int _minLines;
    int _maxLength;
};
