/*
 * Shows one fax conversation in full: its contact, two columns of labelled values and a tile for
 * each of its faxes. The constructor builds the page once from its own copy of the record, and
 * nothing refreshes it later. Pressing a tile opens the message's own screen through the
 * Navigator, and its preview goes to the PDF viewer. The object names given to the value labels
 * are also the keys by which shownValue finds them again.
 */
#include "modules/fax_sms/fax_details_screen.h"

#include "core/translations/app_translations.h"
#include "modules/fax_sms/fax_message_details_screen.h"
#include "modules/fax_sms/fax_message_tile.h"
#include "modules/fax_sms/fax_parts.h"
#include "modules/fax_sms/fax_records.h"
#include "modules/fax_sms/pdf_viewer_fax_screen.h"
#include "platform/navigator.h"
#include "shared/network/color_manager.h"
#include "shared/utilities/text_case.h"
#include "widgets/formFields/text_custom_field.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

namespace {

QString translated(const char *key)
{
    return AppTranslations::tr(QLatin1String(key));
}

// Only a completely empty text is replaced; one made of spaces stays as it is.
QString orNotAvailable(const QString &text)
{
    return text.isEmpty() ? QStringLiteral("N/A") : text;
}

QWidget *valueBox(const char *titleKey, const QString &value, const QString &name)
{
    return FaxParts::box(translated(titleKey), FaxParts::elided(value, 14, QFont::DemiBold, name));
}

QLabel *heading(const QString &text, const QString &name)
{
    QLabel *label = FaxParts::label(text, 16, QFont::Bold, name);
    label->setStyleSheet(QStringLiteral("color: %1;").arg(ColorManager::black.name()));
    return label;
}

} // namespace

// The argument has been moved from by the time the body runs, so everything below reads
// _conversation instead.
FaxDetailsScreen::FaxDetailsScreen(Json::Object conversation, QWidget *parent)
    : QWidget(parent), _conversation(std::move(conversation))
{
    setObjectName(QStringLiteral("FaxDetailsScreen"));
    const ScrollColumn scroll = FaxParts::detailsPage(this, translated("Models.FaxGroup.details"));
    QLabel *name =
        FaxParts::elided(FaxRecords::contactName(_conversation), 18, QFont::Bold, QStringLiteral("contactName"));
    scroll.column->addWidget(FaxParts::box(translated("Models.FaxGroup.fax_number"), name));
    scroll.column->addWidget(_buildHeaderBoxes());

    scroll.column->addWidget(heading(translated("Resources.Labels.faxes"), QStringLiteral("faxesHeading")));
    // Tiles follow the order of the array. Entries that are not objects are skipped, so there can
    // be fewer tiles than entries.
    for (const Json::Value &message : FaxRecords::messages(_conversation)) {
        if (const Json::Object *fax = message.if_object())
            scroll.column->addWidget(getFaxMessage(*fax));
    }
    scroll.column->addStretch();
}

QWidget *FaxDetailsScreen::_buildHeaderBoxes()
{
    auto *halves = new QWidget;
    auto *row = new QHBoxLayout(halves);
    row->setContentsMargins(0, 0, 0, 0);
    // Any spacing here would be added to the gap that the stretch between the columns already
    // makes.
    row->setSpacing(0);

    auto *left = new QVBoxLayout;
    left->setSpacing(12);
    left->addWidget(
        heading(translated("Models.QuoteTemplate.organization_information"), QStringLiteral("organizationHeading")));
    left->addWidget(valueBox("Models.FaxGroup.org_number", orNotAvailable(FaxRecords::text(_conversation, "local")),
                             QStringLiteral("localNumber")));
    left->addWidget(
        valueBox("Models.FaxGroup.state", FaxRecords::stateName(_conversation), QStringLiteral("stateName")));
    // Takes up the spare height, so that this column, one box shorter than the other, stays at the
    // top instead of spreading out.
    left->addStretch();

    auto *right = new QVBoxLayout;
    right->setSpacing(12);
    right->addWidget(heading(translated("Models.FaxGroup.contact"), QStringLiteral("contactHeading")));
    const QString source = FaxRecords::text(_conversation, "remote_fax_source");
    // The fallback is applied last, so "N/A" does not go through the capitalisation.
    right->addWidget(valueBox("Models.FaxLicense.type", orNotAvailable(TextCase::capitalizeEachWord(source)),
                              QStringLiteral("sourceKind")));
    right->addWidget(
        valueBox("Models.FaxGroup.fax_number", FaxRecords::contactName(_conversation), QStringLiteral("faxNumber")));
    right->addWidget(
        valueBox("Models.FaxGroup.owner", FaxRecords::ownerName(_conversation), QStringLiteral("ownerName")));
    right->addStretch();

    // Two columns of 45 % each, the rest between them.
    row->addLayout(left, 45);
    // The factors add up to 100: a row 1000 pixels wide splits into 450, 100 and 450, as long as
    // the contents fit.
    row->addStretch(10);
    row->addLayout(right, 45);
    return halves;
}

// Makes the tile without a parent, so the caller has to place it in a layout, which gives it an
// owner. Each call also adds to _tiles. The press handler holds a copy of the message and does not
// depend on the caller's object staying alive.
FaxMessageTile *FaxDetailsScreen::getFaxMessage(const Json::Object &message)
{
    FaxMessageTile::Look look;
    look.tinted = false;
    look.withNote = true;
    auto *tile = new FaxMessageTile(
        message, look,
        [this, message] {
            // The Navigator is looked up at the press, not while the page is being built, when the
            // screen may not be inside one yet. Without one the press does nothing.
            if (Navigator *navigator = Navigator::of(this))
                navigator->open(new FaxMessageDetailsScreen(_conversation, message));
        },
        [this](const QString &address) { PdfViewerFaxScreen::open(this, address); });
    _tiles.append(tile);
    return tile;
}

// Returns the full text even where the label shows it shortened, and an empty string when no label
// has that name.
QString FaxDetailsScreen::shownValue(const QString &name) const
{
    const auto *label = findChild<QLabel *>(name);
    if (const auto *elided = qobject_cast<const ElidedLabel *>(label))
        return elided->fullText();
    return label ? label->text() : QString();
}
