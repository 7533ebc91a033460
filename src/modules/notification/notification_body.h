#pragma once

#include "shared/components/html_view.h"

// A notification's HTML body: small grey text at line height 1.4, no
// margins, rendered without scripts or loaded resources.
class NotificationBody : public HtmlView {
    Q_OBJECT
public:
    explicit NotificationBody(const QString &html, QWidget *parent = nullptr);
};
