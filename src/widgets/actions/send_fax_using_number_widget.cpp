/*
 * Supplies the fax variant of the shared number action: icon, translated label, a button that
 * fills the available width, and a factory that builds the fax screen only when a click calls for
 * it.
 */
#include "widgets/actions/send_fax_using_number_widget.h"

#include "core/translations/app_translations.h"
#include "modules/fax_sms/fax_create_screen.h"
#include "platform/tinted_picture.h"

SendFaxUsingNumberWidget::SendFaxUsingNumberWidget(QString faxNumber, QString recipientType, QWidget *parent)
    : SendUsingNumberAction(
          std::move(faxNumber), std::move(recipientType),
          tintedPicture(QStringLiteral("assets/icons/fax/fax.png"), QSize(24, 24), QColor()),
          AppTranslations::tr(QStringLiteral("Resources.Actions.send_fax")), true,
          [](const QString &number, const QString &type) { return new FaxCreateScreen(number, type); }, parent)
{
}
