#pragma once

#include "shared/utilities/json.h"

#include <QColor>
#include <QFont>
#include <QLabel>
#include <QLoggingCategory>
#include <QPushButton>
#include <QString>

#include <functional>
#include <string_view>

Q_DECLARE_LOGGING_CATEGORY(lcQuotes)

// What the quote screens share.
namespace QuoteParts {

inline constexpr QColor errorRed = QColor(0xF4, 0x43, 0x36);

// Whether the server can produce the quote's document: "quote_template_id" present and not null.
bool hasTemplate(const Json::Object &quote);

// A value as text: texts as they are, other values in their plain form; the
// fallback when the key is absent or null.
QString text(const Json::Object &quote, std::string_view key, const QString &fallback = {});

// A plain-text label of that size and weight at its row's leading edge.
QLabel *label(const QString &text, int pixels, QFont::Weight weight, QWidget *parent, const QColor &color = {});

// The download button of the card, the table and the details page: the
// download icon and the translated "download", in the main colour with a soft
// shadow when the quote has a template, else grey and without action.
QPushButton *downloadButton(const Json::Object &quote, std::function<void()> onPressed);

} // namespace QuoteParts
