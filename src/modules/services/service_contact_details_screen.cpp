/*
 * Builds a read-only page from one contact record, entirely in the constructor. The record moves
 * into _contact, the app bar receives one factory for the edit form and one for the list, and a
 * scroll area receives a column of framed boxes made by box(). The texts are read through
 * ServiceRecord::text while the column is built, and nothing refreshes them afterwards. The order
 * of the addWidget and addSpacing calls is the order on screen.
 */
#include "modules/services/service_contact_details_screen.h"

#include "core/translations/app_translations.h"
#include "modules/services/service_contact_edit_screen.h"
#include "modules/services/service_contact_view_screen.h"
#include "modules/services/service_record.h"
#include "platform/leading_edge.h"
#include "shared/components/app_bars/details_app_bar.h"
#include "shared/components/form_page.h"
#include "shared/network/color_manager.h"
#include "widgets/actions/send_fax_using_number_widget.h"
#include "widgets/actions/send_sms_using_number_widget.h"
#include "widgets/container/custom_container_border.h"
#include "widgets/text/plain_label.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {

QString translated(const char *key)
{
    return AppTranslations::tr(QLatin1String(key));
}

// A full-width box titled with the label, the value and an action at the far end.
QWidget *box(const char *name, const char *labelKey, const QString &value, bool centred, bool bold = false,
             QWidget *end = nullptr)
{
    // content has no parent yet and goes to the CustomContainerBorder below. Adding end to the row
    // reparents it to content, so callers pass it without a parent.
    auto *content = new QWidget;
    auto *row = new QHBoxLayout(content);
    row->setContentsMargins(0, 0, 0, 0);
    auto *shown = new QLabel(value, content);
    shown->setObjectName(QStringLiteral("value"));
    // Record text is shown literally. With QLabel's default format, a value that looks like HTML
    // would be rendered as rich text.
    shown->setTextFormat(Qt::PlainText);
    shown->setWordWrap(true);
    shown->setTextInteractionFlags(Qt::TextSelectableByMouse);
    shown->setFont(FormPage::dmSans(14, bold ? QFont::Bold : QFont::Normal));
    if (centred)
        shown->setAlignment(Qt::AlignCenter);
    else
        alignToLeadingEdge(shown);
    row->addWidget(shown, 1);
    if (end)
        row->addWidget(end, 0, Qt::AlignVCenter);
    auto *framed =
        new CustomContainerBorder(ColorManager::gray, centred ? CrossAxisAlignment::center : CrossAxisAlignment::start,
                                  translated(labelKey), content);
    framed->setObjectName(QLatin1String(name));
    return framed;
}

} // namespace

ServiceContactDetailsScreen::ServiceContactDetailsScreen(Json::Object contact, QWidget *parent)
    : QWidget(parent), _contact(std::move(contact))
{
    setObjectName(QStringLiteral("ServiceContactDetailsScreen"));
    // A child QWidget paints no background by default, so without this whatever lies behind the
    // page would show through.
    setAutoFillBackground(true);
    QFont family = font();
    family.setFamily(QStringLiteral("DMSans"));
    setFont(family);

    auto *page = new QVBoxLayout(this);
    page->setContentsMargins(0, 0, 0, 0);
    page->setSpacing(0);
    // The edit factory can run long after this constructor, so it holds its own copy. The copy
    // comes from _contact because the parameter has already been moved from.
    const Json::Object record = _contact;
    page->addWidget(new DetailsAppBar([record] { return new ServiceContactEditScreen(record); },
                                      [] { return new ServiceContactViewScreen; },
                                      translated("Models.FaxGroup.details"), std::nullopt, this));

    auto *scroll = new QScrollArea(this);
    scroll->setObjectName(QStringLiteral("detailsScroll"));
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    auto *body = new QWidget;
    auto *boxes = new QVBoxLayout(body);
    boxes->setContentsMargins(16, 16, 16, 16);
    boxes->setSpacing(0);
    // Fields read through this show notAvailable when the record has no value. Phone and fax do
    // not use it.
    const auto na = [this](std::string_view key) {
        return ServiceRecord::text(_contact, key, ServiceRecord::notAvailable);
    };
    boxes->addWidget(box("companyBox", "Models.ServiceContact.company_name", na("company_name"), true));
    boxes->addSpacing(16);
    boxes->addWidget(box("whatForBox", "Models.ServiceContact.what_for", na("what_for"), true));
    boxes->addSpacing(16);
    auto *heading = new PlainLabel(translated("Resources.Sections.contact_information"), body);
    heading->setObjectName(QStringLiteral("heading"));
    heading->setFont(FormPage::dmSans(16, QFont::Bold));
    heading->setAlignment(Qt::AlignCenter);
    boxes->addWidget(heading);
    boxes->addSpacing(8);
    boxes->addWidget(box("contactNameBox", "Models.ServiceContact.contact_name", na("contact_name"), false));
    boxes->addSpacing(8);
    boxes->addWidget(box("emailBox", "Models.ServiceContact.email_address", na("email"), false));
    boxes->addSpacing(8);
    // Read without the notAvailable fallback, because the same string is the number given to the
    // SMS action, which would otherwise receive the placeholder. The fax number below follows the
    // same rule.
    const QString phone = ServiceRecord::text(_contact, "phone");
    boxes->addWidget(box("phoneBox", "Models.ServiceContact.phone_number", phone, false, true,
                         new SendSmsUsingNumberWidget(phone, QStringLiteral("contact"))));
    boxes->addSpacing(8);
    const QString fax = ServiceRecord::text(_contact, "fax_number");
    boxes->addWidget(box("faxBox", "Models.ServiceContact.fax_number", fax, false, true,
                         new SendFaxUsingNumberWidget(fax, QStringLiteral("contacts"))));
    boxes->addSpacing(8);
    boxes->addWidget(box("addressBox", "Models.Customer.address", na("address"), false));
    boxes->addStretch(1);
    // Set only once the body has its layout, since a layout added after setWidget would leave the
    // body invisible. The scroll area takes ownership of the body here.
    scroll->setWidget(body);
    page->addWidget(scroll, 1);
}
