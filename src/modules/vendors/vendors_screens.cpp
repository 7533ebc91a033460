/*
 * Hands PlainScreen a title and a name, and adds nothing else.
 */
#include "modules/vendors/vendors_screens.h"

VendorViewScreen::VendorViewScreen(QWidget *parent)
    : PlainScreen(QStringLiteral("Vendors"), QStringLiteral("VendorViewScreen"), parent)
{
}
