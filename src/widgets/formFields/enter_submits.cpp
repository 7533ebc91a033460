/*
 * Filters the key presses of a text editor before the editor handles them: Return and the keypad's
 * Enter are taken over here, and other events pass through. The editor is the filter's parent,
 * which ties their lifetimes together.
 */
#include "widgets/formFields/enter_submits.h"

#include <QKeyEvent>
#include <QPlainTextEdit>

namespace {

class EnterSubmitsFilter : public QObject {
public:
    EnterSubmitsFilter(QPlainTextEdit *field, std::function<void()> submit)
        : QObject(field), _field(field), _submit(std::move(submit))
    {
    }

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched != _field || event->type() != QEvent::KeyPress)
            return false;
        const auto *key = static_cast<QKeyEvent *>(event);
        if (key->key() != Qt::Key_Return && key->key() != Qt::Key_Enter)
            return false;
        // Inserted by hand, since the editor would answer Shift+Enter with a line separator inside
        // the same paragraph.
        if (key->modifiers() & Qt::ShiftModifier)
            _field->insertPlainText(QStringLiteral("\n"));
        else
            _submit();
        // Consumes the press, so the editor adds no break of its own.
        return true;
    }

private:
    QPlainTextEdit *_field;
    std::function<void()> _submit;
};

} // namespace

void enterSubmits(QPlainTextEdit *field, std::function<void()> submit)
{
    field->installEventFilter(new EnterSubmitsFilter(field, std::move(submit)));
}
