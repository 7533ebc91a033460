/*
 * Builds the small widgets that show a quote record and reads the record's fields for them. The
 * helpers keep no state: each call works from the JSON object or text it is given and returns a
 * new value or widget. The template check decides the download button's whole look and whether a
 * click does anything, so a change to that check changes both.
 */
#include "modules/quotes/quote_parts.h"

#include "core/translations/app_translations.h"
#include "platform/leading_edge.h"
#include "platform/material_icon.h"
#include "shared/network/color_manager.h"

#include <QGraphicsDropShadowEffect>

Q_LOGGING_CATEGORY(lcQuotes, "orvane.quotes")

namespace QuoteParts {

bool hasTemplate(const Json::Object &quote)
{
    // A missing key and an explicit null both mean no template; any other value counts, even 0 or
    // an empty string.
    const Json::Value *id = quote.if_contains("quote_template_id");
    return id && !id->is_null();
}

QString text(const Json::Object &quote, std::string_view key, const QString &fallback)
{
    const Json::Value *value = quote.if_contains(key);
    // The fallback covers only a missing or null field; a stored empty string comes back empty.
    if (!value || value->is_null())
        return fallback;
    if (value->is_string())
        return Json::toQString(value->get_string());
    return QString::fromStdString(Json::mapText(*value));
}

QLabel *label(const QString &text, int pixels, QFont::Weight weight, QWidget *parent, const QColor &color)
{
    auto *label = new QLabel(text, parent);
    // Without this, Qt would guess the format, and a text such as "<b>A</b>" would show as bold A.
    label->setTextFormat(Qt::PlainText);
    QFont font = label->font();
    font.setPixelSize(pixels);
    font.setWeight(weight);
    label->setFont(font);
    // An invalid colour keeps the inherited one; name() gives #RRGGBB, so any alpha is dropped.
    if (color.isValid())
        label->setStyleSheet(QStringLiteral("color: %1;").arg(color.name()));
    alignToLeadingEdge(label);
    return label;
}

QPushButton *downloadButton(const Json::Object &quote, std::function<void()> onPressed)
{
    const bool enabled = hasTemplate(quote);
    const QColor ink = enabled ? ColorManager::white : QColor(0x9E, 0x9E, 0x9E);
    // Created without a parent, so the caller must put it in a layout or delete it.
    auto *button = new QPushButton(MaterialIcon::icon(MaterialIcon::download, 18, ink),
                                   AppTranslations::tr(QStringLiteral("Resources.Actions.download")));
    button->setObjectName(QStringLiteral("downloadQuote"));
    button->setEnabled(enabled);
    button->setCursor(enabled ? Qt::PointingHandCursor : Qt::ArrowCursor);
    button->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: %2; border: none; border-radius: 8px; "
                                         "padding: 6px 12px; }")
                              .arg(enabled ? ColorManager::mainColor.name() : QStringLiteral("#E0E0E0"), ink.name()));
    if (enabled) {
        auto *shadow = new QGraphicsDropShadowEffect(button);
        shadow->setBlurRadius(8);
        shadow->setOffset(0, 2);
        QColor soft = ColorManager::mainColor;
        // 77 of 255 is about 30% opacity.
        soft.setAlpha(77);
        shadow->setColor(soft);
        button->setGraphicsEffect(shadow);
        QObject::connect(button, &QPushButton::clicked, button, [onPressed = std::move(onPressed)] {
            // Calling an empty std::function would throw, so a button without a handler ignores
            // the click.
            if (onPressed)
                onPressed();
        });
    }
    return button;
}

} // namespace QuoteParts
