/*
 * Sets up the shared vendor form for a new vendor, with its own contact rows and the country list
 * requested at once. Saving checks the form, builds the body from its values and passes it to the
 * queue.
 */
#include "modules/vendors/vendor_create_screen.h"

#include "core/translations/app_translations.h"
#include "modules/vendors/vendor_contact_rows.h"

VendorCreateScreen::VendorCreateScreen(QWidget *parent)
    : VendorFormFrame({AppTranslations::tr(QStringLiteral("Resources.Actions.create_vendor")),
                       AppTranslations::tr(QStringLiteral("Resources.Actions.save")),
                       [](VendorBody::Contact contact, std::function<void(VendorContactRow *)> onRemove) {
                           return new VendorCreate::ContactPersonWidget(std::move(contact), std::move(onRemove));
                       }},
                      parent)
{
    setObjectName(QStringLiteral("VendorCreateScreen"));
    fetchCountries();
}

QCoro::Task<> VendorCreateScreen::_save()
{
    return create();
}

QCoro::Task<> VendorCreateScreen::create()
{
    // A form that fails its checks queues nothing and stays open for correction.
    if (!_validate())
        co_return;
    QueueRequest request{VendorBody::model, VendorBody::build(_formValues()), true};
    co_await _queue(std::move(request));
}
