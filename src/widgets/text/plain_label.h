#pragma once

#include <QLabel>

// A label whose text is never read as markup: a server value such as
// "<b>Web</b>" shows as typed, and no tag in it loads a picture. The text
// format is set before the first text, so markup is never laid out.
class PlainLabel : public QLabel {
public:
    explicit PlainLabel(QWidget *parent = nullptr);
    explicit PlainLabel(const QString &text, QWidget *parent = nullptr);
};
