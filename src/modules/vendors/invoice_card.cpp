/*
 * Shows one vendor invoice as a card that opens its edit form when clicked. The constructor turns
 * the record's fields into display strings once, and the build methods then read only those
 * strings and the files flag. An empty string means that the field has nothing to show, and the
 * amount and timestamp rows are left out on that sign. Amounts travel as one string of label and
 * value, joined in _formatCurrency and split again in _buildAmountRow, so the two must change
 * together.
 */
#include "modules/vendors/invoice_card.h"

#include "core/translations/app_translations.h"
#include "modules/vendors/vender_invoice_edit_screen.h"
#include "modules/vendors/vendor_invoice_body.h"
#include "platform/material_icon.h"
#include "platform/navigator.h"
#include "shared/components/form_page.h"
#include "shared/components/navigation.h"
#include "shared/network/color_manager.h"
#include "shared/utilities/bidi_text.h"
#include "shared/utilities/date_text.h"
#include "widgets/formFields/text_custom_field.h"
#include "widgets/text/plain_label.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QMouseEvent>
#include <QPointer>
#include <QVBoxLayout>

namespace {

QString translated(const char *key)
{
    return AppTranslations::tr(QString::fromLatin1(key));
}

// Gives null only when the key is missing; a key that holds a JSON null still gives a pointer. The
// pointer leads into the record and is valid only while the record is unchanged.
const Json::Value *member(const Json::Object &record, std::string_view key)
{
    const auto found = record.find(key);
    return found == record.end() ? nullptr : &found->value();
}

// Shared by dates and timestamps. No text gives an empty string, and text that cannot be parsed is
// shown as it was stored, not dropped.
QString formatted(const Json::Value *value, QStringView pattern)
{
    const QString text = VendorInvoiceBody::valueText(value);
    if (text.isEmpty())
        return {};
    const std::optional<DateTimeValue> parsed = DateText::parse(text);
    return parsed ? DateText::format(*parsed, pattern) : text;
}

QLabel *text(const QString &shown, const QString &name, int size, const QColor &color, int weight = QFont::Normal)
{
    auto *label = new PlainLabel(shown);
    label->setObjectName(name);
    label->setFont(FormPage::dmSans(size, weight));
    // HexArgb keeps the colour's alpha, which the plain name() would lose.
    label->setStyleSheet(QStringLiteral("color: %1; background: transparent;").arg(color.name(QColor::HexArgb)));
    return label;
}

const QColor grey = QColor::fromRgba(0xFF757575);

} // namespace

// The formatted strings must be set before the build calls at the end, which copy them into
// labels; changing a string later would not alter the card.
InvoiceCard::InvoiceCard(Json::Object record, VendorInvoiceFormFrame::OnSaved onSaved, QWidget *parent)
    : QFrame(parent), _record(std::move(record)), _onSaved(std::move(onSaved))
{
    setObjectName(QStringLiteral("InvoiceCard"));
    setCursor(Qt::PointingHandCursor);
    // Makes Qt repaint the card when the pointer enters or leaves, so that the hover rule below
    // takes effect.
    setAttribute(Qt::WA_Hover);
    // The rules name the class, so the border and the hover colour do not spread to the labels and
    // frames inside the card.
    setStyleSheet(QStringLiteral("InvoiceCard { background: white; border: 1px solid #E0E0E0; border-radius: 12px; }"
                                 "InvoiceCard:hover { background: #F0EEFD; }"));

    _formattedInvoiceNumber = QStringLiteral("#") + VendorInvoiceBody::storedText(_record, "invoice_number");
    _formattedInvoiceDate = _formatDate(member(_record, "invoice_date"));
    _formattedSubtotal = _formatCurrency(member(_record, "total_before_tax"), Kind::subtotal);
    _formattedTax = _formatCurrency(member(_record, "tax"), Kind::tax);
    _formattedShipping = _formatCurrency(member(_record, "shipping"), Kind::shipping);
    _formattedTotal = _formatCurrency(member(_record, "total"), Kind::total);
    _formattedCreatedAt = _formatTimestamp(member(_record, "created_at"));
    _formattedUpdatedAt = _formatTimestamp(member(_record, "updated_at"));
    const Json::Array *files = Json::array(_record, "files");
    // A missing list and an empty one count the same: no files row.
    _hasFiles = files && !files->empty();

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(20, 20, 20, 20);
    column->setSpacing(8);
    column->addWidget(_buildHeader());
    _buildAmountSection(column);
    _buildFooter(column);
}

QString InvoiceCard::_formatDate(const Json::Value *value)
{
    return formatted(value, u"MMM dd, yyyy");
}

QString InvoiceCard::_formatTimestamp(const Json::Value *value)
{
    return formatted(value, u"EEEE, MMMM dd, yyyy hh:mm a");
}

// Takes the stored number as hundredths: 123456 with Kind::total gives the translated label, a
// space and "$1,234.56". A missing field gives an empty string and so no row, while a field that
// is present but not a number, JSON null included, is shown as "$0.00".
QString InvoiceCard::_formatCurrency(const Json::Value *value, Kind kind)
{
    if (!value)
        return {};
    const double amount = value->is_number() ? value->to_number<double>() / 100.0 : 0.0;
    // The locale is fixed, so the amount looks the same in every app language. It also holds no
    // spaces, which the split in _buildAmountRow relies on.
    const QString shown =
        QLocale(QLocale::English, QLocale::UnitedStates).toCurrencyString(amount, QStringLiteral("$"), 2);
    switch (kind) {
    case Kind::subtotal: return translated("Resources.Selects.subtotal") + QLatin1Char(' ') + shown;
    case Kind::tax: return translated("Resources.Selects.tax") + QLatin1Char(' ') + shown;
    case Kind::shipping: return translated("Models.VendorForm.shipping") + QLatin1Char(' ') + shown;
    case Kind::total: return translated("Resources.Selects.total") + QLatin1Char(' ') + shown;
    // Without a kind the amount is returned bare, with no label in front.
    case Kind::none: break;
    }
    return shown;
}

QWidget *InvoiceCard::_buildHeader()
{
    auto *header = new QWidget;
    auto *row = new QHBoxLayout(header);
    row->setContentsMargins(0, 0, 0, 0);
    QLabel *number =
        text(_formattedInvoiceNumber, QStringLiteral("invoiceNumber"), 14, ColorManager::mainColorDark, QFont::Bold);
    // Replaces the style sheet that text() has set, so the colour has to be given again along with
    // the badge's background.
    number->setStyleSheet(QStringLiteral("color: %1; background: #E8E6FC; border-radius: 10px; padding: 4px 10px;")
                              .arg(ColorManager::mainColorDark.name()));
    row->addWidget(number);
    row->addStretch();
    row->addWidget(MaterialIcon::label(MaterialIcon::calendarToday, 16, grey));
    row->addWidget(text(_formattedInvoiceDate, QStringLiteral("invoiceDate"), 14, grey));
    return header;
}

// Gives one row with the label at the leading side and the amount at the other; the total is
// larger, bold and in the main colour.
QWidget *InvoiceCard::_buildAmountRow(const QString &shown, const QString &name, bool isTotal)
{
    auto *place = new QWidget;
    place->setObjectName(name);
    auto *row = new QHBoxLayout(place);
    row->setContentsMargins(0, 0, 0, 0);
    // Takes the first word as the label and the last as the amount: "Tax $5.00" becomes "Tax" and
    // "$5.00". Words in between are not shown.
    const QString label = shown.section(QLatin1Char(' '), 0, 0);
    const QString amount = shown.section(QLatin1Char(' '), -1);
    const int size = isTotal ? 16 : 14;
    const QColor color = isTotal ? ColorManager::mainColorDark : grey;
    const int weight = isTotal ? QFont::Bold : QFont::Normal;
    row->addWidget(text(label, QStringLiteral("label"), size, color, weight));
    row->addStretch();
    row->addWidget(text(amount, QStringLiteral("amount"), size, color, weight));
    return place;
}

// Adds the rows in the fixed order subtotal, tax, shipping, files. The total is not among them, as
// the footer puts it below the divider.
void InvoiceCard::_buildAmountSection(QVBoxLayout *column)
{
    const std::pair<const QString *, QString> rows[] = {{&_formattedSubtotal, QStringLiteral("subtotalRow")},
                                                        {&_formattedTax, QStringLiteral("taxRow")},
                                                        {&_formattedShipping, QStringLiteral("shippingRow")}};
    for (const auto &[shown, name] : rows) {
        // Only a missing field leaves its row out; a zero amount is still shown as "$0.00".
        if (!shown->isEmpty())
            column->addWidget(_buildAmountRow(*shown, name));
    }
    if (_hasFiles)
        column->addWidget(_buildFilesStatus());
}

// Called only when there are files, so the check mark is fixed and no opposite state is drawn.
QWidget *InvoiceCard::_buildFilesStatus()
{
    auto *place = new QWidget;
    place->setObjectName(QStringLiteral("filesRow"));
    auto *row = new QHBoxLayout(place);
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(text(translated("Models.Leads.files"), QStringLiteral("label"), 14, grey));
    row->addStretch();
    QLabel *check = MaterialIcon::label(MaterialIcon::check, 14, Qt::white);
    check->setObjectName(QStringLiteral("filesCheck"));
    // The side of 22 and the radius of 11 in the style sheet belong together: half the side makes
    // the square a circle.
    check->setFixedSize(22, 22);
    check->setAlignment(Qt::AlignCenter);
    check->setStyleSheet(QStringLiteral("background: #4CAF50; border-radius: 11px;"));
    row->addWidget(check);
    return place;
}

// The divider is added even when no total or timestamp follows it.
void InvoiceCard::_buildFooter(QVBoxLayout *column)
{
    auto *divider = new QFrame;
    divider->setObjectName(QStringLiteral("divider"));
    divider->setFixedHeight(1);
    divider->setStyleSheet(QStringLiteral("background: #E0E0E0; border: none;"));
    column->addWidget(divider);
    if (!_formattedTotal.isEmpty())
        column->addWidget(_buildAmountRow(_formattedTotal, QStringLiteral("totalRow"), true));
    if (!_formattedCreatedAt.isEmpty())
        column->addWidget(_buildTimestampRow(translated("Models.Task.created_at"), _formattedCreatedAt,
                                             QStringLiteral("createdRow")));
    if (!_formattedUpdatedAt.isEmpty())
        column->addWidget(_buildTimestampRow(translated("Resources.Selects.updated_at"), _formattedUpdatedAt,
                                             QStringLiteral("updatedRow")));
}

QWidget *InvoiceCard::_buildTimestampRow(const QString &label, const QString &shown, const QString &name)
{
    auto *place = new QWidget;
    auto *row = new QHBoxLayout(place);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(6);
    row->addWidget(MaterialIcon::label(MaterialIcon::schedule, 14, grey));
    // One line, cut with an ellipsis as the card narrows.
    auto *line = new ElidedLabel(BidiText::labelled(label, shown));
    line->setObjectName(name);
    line->setAlignment(Qt::AlignLeading | Qt::AlignVCenter);
    line->setFont(FormPage::dmSans(12));
    line->setStyleSheet(QStringLiteral("color: %1; background: transparent;").arg(grey.name(QColor::HexArgb)));
    // Ignored keeps a long timestamp from setting the card's minimum width; the stretch factor
    // then gives the line all the room beside the icon.
    line->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    row->addWidget(line, 1);
    return place;
}

void InvoiceCard::mouseReleaseEvent(QMouseEvent *event)
{
    QFrame::mouseReleaseEvent(event);
    // A click counts on release and only inside the card, so pressing, dragging off and letting go
    // opens nothing. Other mouse buttons are ignored.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        _handleTap();
}

void InvoiceCard::_handleTap()
{
    Navigator *navigator = Navigator::of(this);
    // Leaves before the form is created, so a card outside a navigator does nothing and no form is
    // left without an owner.
    if (!navigator)
        return;
    // The record and the callback are passed on without being moved from, so the card keeps both
    // and can open the form again on a later click.
    auto *form = new VendorInvoiceEditScreen(VendorInvoiceBody::storedText(_record, "id"), _record, _onSaved);
    navigator->open(form);
    slideInFromBottom(form);
}
