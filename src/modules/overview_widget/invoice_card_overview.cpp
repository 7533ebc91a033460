/*
 * Builds a small column of up to three captioned amounts from an invoice summary map, with thin
 * lines between them. The constructor does all the work once: it reads the values by key, formats
 * them and adds the blocks, so new data needs a new widget. An empty map ends early with a single
 * centred text. Missing or null values become empty text and their block stays in place.
 */
#include "modules/overview_widget/invoice_card_overview.h"

#include "core/translations/app_translations.h"
#include "shared/network/color_manager.h"
#include "shared/utilities/bidi_text.h"
#include "widgets/text/plain_label.h"

#include <QFrame>
#include <QLabel>
#include <QVBoxLayout>

namespace {

QLabel *boldText(const QString &text, QColor colour, const QString &name)
{
    // The label has no parent yet; the layout it is added to hands it over to the widget that owns
    // the layout.
    auto *label = new PlainLabel(text);
    label->setObjectName(name);
    QFont font(QStringLiteral("DM_Sans"));
    font.setPixelSize(10);
    font.setBold(true);
    label->setFont(font);
    QPalette palette = label->palette();
    // QLabel paints plain text with the WindowText role, so the colour is set there without a
    // style sheet.
    palette.setColor(QPalette::WindowText, colour);
    label->setPalette(palette);
    return label;
}

QFrame *divider()
{
    // 16 high with the line in its middle.
    auto *line = new QFrame;
    line->setFixedHeight(16);
    line->setStyleSheet(QStringLiteral("QFrame { background: transparent; border: none; }"));
    auto *column = new QVBoxLayout(line);
    // 7 above, 1 for the line and 8 below fill the fixed height of 16.
    column->setContentsMargins(0, 7, 0, 8);
    auto *stroke = new QFrame;
    stroke->setFixedHeight(1);
    stroke->setStyleSheet(QStringLiteral("background: #FDE3B5;"));
    column->addWidget(stroke);
    return line;
}

// Turns a value of any JSON type into text through mapText, so numbers and texts are both
// accepted; missing and null both give an empty text.
QString textOf(const Json::Object &overview, std::string_view key)
{
    const Json::Value *value = overview.if_contains(key);
    return value && !value->is_null() ? QString::fromStdString(Json::mapText(*value)) : QString();
}

} // namespace

QString InvoiceCardOverview::amount(const Json::Object &overview, std::string_view key)
{
    // The check comes before the "$" is added, as a missing amount would otherwise show a lone
    // "$". A value whose text is 120.50 becomes "$120.50".
    const Json::Value *value = overview.if_contains(key);
    return value && !value->is_null() ? QStringLiteral("$") + textOf(overview, key) : QString();
}

InvoiceCardOverview::InvoiceCardOverview(const Json::Object &invoiceOverview, QWidget *parent) : QWidget(parent)
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    if (invoiceOverview.empty()) {
        auto *empty = new PlainLabel(QStringLiteral("No Invoices"));
        empty->setObjectName(QStringLiteral("empty"));
        empty->setAlignment(Qt::AlignCenter);
        column->addWidget(empty);
        // The amounts below are not built for an empty map, which would give three captions
        // without values.
        return;
    }
    column->setSpacing(0);
    column->addWidget(_buildInfoColumn(AppTranslations::tr(QStringLiteral("Models.CustomerInvoice.total_due")),
                                       amount(invoiceOverview, "total_due")));
    column->addWidget(divider());
    // The due date belongs to the caption, in brackets, while the amount below it is that of this
    // invoice alone.
    column->addWidget(_buildInfoColumn(
        BidiText::labelled(AppTranslations::tr(QStringLiteral("Models.CustomerInvoice.invoice_due_date")),
                           QLatin1Char('(') + textOf(invoiceOverview, "invoice_due_date") + QLatin1Char(')'),
                           QStringLiteral(" ")),
        amount(invoiceOverview, "total_due_this_invoice")));
    column->addWidget(divider());
    column->addWidget(
        _buildInfoColumn(AppTranslations::tr(QStringLiteral("Models.CustomerInvoice.due_from_previous_invoice")),
                         amount(invoiceOverview, "total_due_from_previous_invoice")));
}

QWidget *InvoiceCardOverview::_buildInfoColumn(const QString &label, const QString &value)
{
    auto *block = new QWidget;
    block->setObjectName(QStringLiteral("info"));
    auto *column = new QVBoxLayout(block);
    column->setContentsMargins(0, 0, 0, 0);
    // The caption and its amount sit 2 apart; the distance between blocks comes from the divider,
    // since the outer column has no spacing.
    column->setSpacing(2);
    column->addWidget(boldText(label, ColorManager::mainColorDark, QStringLiteral("label")));
    column->addWidget(boldText(value, ColorManager::mainColor, QStringLiteral("value")));
    return block;
}
