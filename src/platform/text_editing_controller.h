#pragma once

#include <QObject>
#include <QString>

// The text of an input field, held by the screen that owns the field; the
// field shows it and writes every edit back.
class TextEditingController : public QObject {
    Q_OBJECT
public:
    explicit TextEditingController(QString text = {}, QObject *parent = nullptr)
        : QObject(parent), _text(std::move(text))
    {
    }

    QString text() const { return _text; }
    void setText(const QString &text)
    {
        if (text == _text)
            return;
        _text = text;
        emit textChanged(_text);
    }

signals:
    void textChanged(const QString &text);

private:
    QString _text;
};
