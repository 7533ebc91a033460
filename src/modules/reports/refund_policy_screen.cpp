/*
 * Shows the terms of service as one long scrolling page, made of fixed legal text and three labels
 * that depend on the cached organisation details. The constructor lays out the whole page once and
 * keeps pointers to the introduction, the contact paragraph and the footer. From then on _build
 * only rewrites the texts of those three labels from the cache. It runs at the end of
 * construction, each time the page is shown, and whenever the account object reports a new state,
 * so the page follows the organisation without being laid out again.
 */
#include "modules/reports/refund_policy_screen.h"

#include "modules/AppCubit/app_cubit.h"
#include "shared/components/my_divider.h"
#include "shared/components/scroll_column.h"
#include "shared/local/cache_helper.h"

#include <QDate>

namespace {

const QString bodyFont = QStringLiteral("ABeeZee");
// Takes the place of a missing name, email or business address in the contact section. The
// introduction and the footer fall back to a built-in name instead.
const QString notAvailable = QStringLiteral("N/A");

// Reads one cached value as text and keeps "nothing stored" apart from "stored but empty". A
// string is returned as it is, null becomes nullopt, and any other kind is turned into text.
// Callers choose their own replacement with value_or, which acts only on nullopt, so a stored
// empty string is shown as empty and does not bring up the replacement.
std::optional<QString> stored(const QString &key)
{
    const Json::Value value = CacheHelper::getData(key);
    if (value.is_string())
        return Json::toQString(value.get_string());
    if (value.is_null())
        return std::nullopt;
    // Reached by numbers, booleans, arrays and objects, so a value cached with an unexpected type
    // still shows up as text instead of being treated as missing.
    return QString::fromStdString(Json::mapText(value));
}

// Builds the wrapped, selectable labels that the page's text is made of. The font is set on the
// label itself, and its size is in pixels, so it does not scale with the point size of the
// application font. Without a parent, the label belongs to the caller until a layout or another
// widget adopts it.
QLabel *text(const QString &content, int pixelSize, bool bold, QWidget *parent = nullptr,
             const QString &family = bodyFont)
{
    auto *label = new QLabel(content, parent);
    // Keeps QLabel from guessing the format. The texts include cached values, so a name such as "A
    // <b>B</b>" must show its tags literally. Plain text also keeps the "\n" line breaks that the
    // warranty list and the contact paragraph rely on, which rich text would fold into spaces.
    label->setTextFormat(Qt::PlainText);
    // Without wrapping, a label would ask for the width of its longest line, and whole paragraphs
    // here are a single line.
    label->setWordWrap(true);
    // Lets the reader mark and copy a passage, such as the contact details, which a QLabel does
    // not allow by default.
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    QFont font(family);
    font.setPixelSize(pixelSize);
    font.setBold(bold);
    label->setFont(font);
    return label;
}

} // namespace

// Returns the part of the terms that is the same for every organisation, in reading order. The
// constructor turns each entry into one heading and paragraph, so the order here is the order on
// the page. The contact section is not in the list because its text depends on cached values.
const QList<RefundPolicyScreen::Section> &RefundPolicyScreen::fixedSections()
{
    // Built on the first call and kept for the rest of the program, so the returned reference
    // stays valid and later calls copy nothing. The numbers are plain text inside the headings and
    // nothing computes them: "4.1" is an entry of its own, and the constructor appends "21." by
    // hand. Adding or removing a section therefore means renumbering the headings after it,
    // including that last one.
    static const QList<Section> sections = {
        {QStringLiteral("1. Introduction"),
         QStringLiteral("These Terms and Conditions apply to this website and to the transactions related to our "
                        "products and services. You may be bound by additional contracts related to your "
                        "relationship with us or any products or services that you receive from us. If any "
                        "provisions of the additional contracts conflict with any provisions of these Terms, the "
                        "provisions of these additional contracts will control and prevail.")},
        {QStringLiteral("2. Binding"),
         QStringLiteral("By registering with, accessing, or otherwise using this website, you hereby agree to be "
                        "bound by these Terms and Conditions set forth below. The mere use of this website implies "
                        "the knowledge and acceptance of these Terms and Conditions. In some particular cases, we "
                        "can also ask you to explicitly agree.")},
        {QStringLiteral("3. Electronic communication"),
         QStringLiteral("By using this website or communicating with us by electronic means, you agree and "
                        "acknowledge that we may communicate with you electronically on our website or by sending "
                        "an email to you, and you agree that all agreements, notices, disclosures, and other "
                        "communications that we provide to you electronically satisfy any legal requirement, "
                        "including but not limited to the requirement that such communications should be in "
                        "writing.")},
        {QStringLiteral("4. Intellectual property"),
         QStringLiteral("We or our licensors own and control all of the copyright and other intellectual property "
                        "rights in the website and the data, information, and other resources displayed by or "
                        "accessible within the website.")},
        {QStringLiteral("4.1 All rights reserved"),
         QStringLiteral("Unless specific content dictates otherwise, you are not granted a license or any other "
                        "right under copyright, trademark, patent, or other intellectual property rights. This "
                        "means that you will not use, copy, reproduce, perform, display, distribute, embed into "
                        "any electronic medium, alter, reverse engineer, decompile, transfer, download, transmit, "
                        "monetize, sell, market, or commercialize any resources on this website in any form, "
                        "without our prior written permission, except and only insofar as otherwise stipulated in "
                        "regulations of mandatory law (such as the right to quote).")},
        {QStringLiteral("5. Newsletter"),
         QStringLiteral("Notwithstanding the foregoing, you may forward our newsletter in the electronic form to "
                        "others who may be interested in visiting our website.")},
        {QStringLiteral("6. Third-party property"),
         QStringLiteral("Our website may include hyperlinks or other references to other parties' websites. We do "
                        "not monitor or review the content of other parties' websites which are linked to from "
                        "this website. Products or services offered by other websites shall be subject to the "
                        "applicable Terms and Conditions of those third parties. Opinions expressed or material "
                        "appearing on those websites are not necessarily shared or endorsed by us. We will not be "
                        "responsible for any privacy practices or content of these sites. You bear all risks "
                        "associated with the use of these websites and any related third-party services. We will "
                        "not accept any responsibility for any loss or damage in whatever manner, however caused, "
                        "resulting from your disclosure to third parties of personal information.")},
        {QStringLiteral("7. Responsible use"),
         QStringLiteral("By visiting our website, you agree to use it only for the purposes intended and as "
                        "permitted by these Terms, any additional contracts with us, and applicable laws, "
                        "regulations, and generally accepted online practices and industry guidelines. You must "
                        "not use our website or services to use, publish or distribute any material which "
                        "consists of (or is linked to) malicious computer software; use data collected from our "
                        "website for any direct marketing activity; conduct any systematic or automated data "
                        "collection activities on or in relation to our website; or engage in any activity that "
                        "causes, or may cause, damage to the website or that interferes with the performance, "
                        "availability, or accessibility of the website.")},
        {QStringLiteral("8. Idea submission"),
         QStringLiteral("Do not submit any ideas, inventions, works of authorship, or other information that can be "
                        "considered your own intellectual property that you would like to present to us unless we "
                        "have first signed an agreement regarding the intellectual property or a non-disclosure "
                        "agreement. If you disclose it to us absent such written agreement, you grant to us a "
                        "worldwide, irrevocable, non-exclusive, royalty-free license to use, reproduce, store, "
                        "adapt, publish, translate and distribute your content in any existing or future media.")},
        {QStringLiteral("9. Termination of use"),
         QStringLiteral("We may, in our sole discretion, at any time modify or discontinue access to, temporarily or "
                        "permanently, the website or any service thereon. You agree that we will not be liable to "
                        "you or any third party for any such modification, suspension or discontinuance of your "
                        "access to, or use of, the website or any content that you may have shared on the "
                        "website. You will not be entitled to any compensation or other payment, even if certain "
                        "features, settings, and/or any content you have contributed or have come to rely on, "
                        "are permanently lost. You must not circumvent or bypass, or attempt to circumvent or "
                        "bypass, any access restriction measures on our website.")},
        {QStringLiteral("10. Warranties and liability"),
         QStringLiteral("Nothing in this section will limit or exclude any warranty implied by law that it would be "
                        "unlawful to limit or to exclude. This website and all content on the website are "
                        "provided on an \"as is\" and \"as available\" basis and may include inaccuracies or "
                        "typographical errors. We expressly disclaim all warranties of any kind, whether express "
                        "or implied, as to the availability, accuracy, or completeness of the content. We make no "
                        "warranty that:\n"
                        "\u2022 this website or our content will meet your requirements;\n"
                        "\u2022 this website will be available on an uninterrupted, timely, secure, or error-free "
                        "basis.")},
        {QStringLiteral("11. Privacy"),
         QStringLiteral("To access our website and/or services, you may be required to provide certain information "
                        "about yourself as part of the registration process. You agree that any information you "
                        "provide will always be accurate, correct, and up to date. We take your personal data "
                        "seriously and are committed to protecting your privacy; how we handle it is set out in "
                        "our Privacy Statement and our Cookie Policy.")},
        {QStringLiteral("12. Export restrictions / Legal compliance"),
         QStringLiteral("Access to the website from territories or countries where the content or purchase of the "
                        "products or services sold on the website is illegal is prohibited. You may not use this "
                        "website in violation of export laws and regulations of Canada.")},
        {QStringLiteral("13. Assignment"),
         QStringLiteral("You may not assign, transfer or sub-contract any of your rights and/or obligations under "
                        "these Terms and Conditions, in whole or in part, to any third party without our prior "
                        "written consent. Any purported assignment in violation of this section will be null and "
                        "void.")},
        {QStringLiteral("14. Breaches of these Terms and conditions"),
         QStringLiteral("Without prejudice to our other rights under these Terms and Conditions, if you breach these "
                        "Terms and Conditions in any way, we may take such action as we deem appropriate to deal "
                        "with the breach, including temporarily or permanently suspending your access to the "
                        "website, contacting your internet service provider to request that they block your "
                        "access to the website, and/or commencing legal action against you.")},
        {QStringLiteral("15. Indemnification"),
         QStringLiteral("You agree to indemnify, defend and hold us harmless, from and against any and all claims, "
                        "liabilities, damages, losses and expenses, relating to your violation of these Terms and "
                        "Conditions and applicable laws, including intellectual property rights and privacy "
                        "rights. You will promptly reimburse us for our damages, losses, costs and expenses "
                        "relating to or arising out of such claims.")},
        {QStringLiteral("16. Waiver"),
         QStringLiteral("Failure to enforce any of the provisions set out in these Terms and Conditions and any "
                        "agreement, or failure to exercise any option to terminate, shall not be construed as a "
                        "waiver of such provisions and shall not affect the validity of these Terms and Conditions "
                        "or of any agreement or any part thereof, or the right thereafter to enforce each and "
                        "every provision.")},
        {QStringLiteral("17. Language"),
         QStringLiteral("These Terms and Conditions will be interpreted and construed exclusively in English. All "
                        "notices and correspondence will be written exclusively in that language.")},
        {QStringLiteral("18. Entire agreement"),
         QStringLiteral("These Terms and Conditions, together with our privacy statement and cookie policy, "
                        "constitute the entire agreement between you and Halvorn in relation to your use of this "
                        "website.")},
        {QStringLiteral("19. Updating of these Terms and conditions"),
         QStringLiteral("We may update these Terms and Conditions from time to time. The date provided at the "
                        "beginning of these Terms and Conditions is the latest revision date. We will give you a "
                        "written notice of any changes or updates, and the revised Terms and Conditions will "
                        "become effective from the date that we give you such a notice. Your continued use of "
                        "this website following the posting of changes or updates will be considered notice of "
                        "your acceptance to abide by and be bound by these Terms and Conditions. To request a "
                        "prior version of these Terms and Conditions, please contact us.")},
        {QStringLiteral("20. Choice of Law and Jurisdiction"),
         QStringLiteral("These Terms and Conditions shall be governed by the laws of Canada. Any disputes relating "
                        "to these Terms and Conditions shall be subject to the jurisdiction of the courts of "
                        "Canada. If any part or provision of these Terms and Conditions is found by a court or "
                        "other authority to be invalid and/or unenforceable under applicable law, such part or "
                        "provision will be modified, deleted and/or enforced to the maximum extent permissible so "
                        "as to give effect to the intent of these Terms and Conditions. The other provisions will "
                        "not be affected.")},
    };
    return sections;
}

// Joins the opening paragraph around the organisation's name. The name is put in unchanged, and
// the fixed part after it begins with a space and a full stop, so "North" gives "Read the terms
// and conditions of North . Understand the guidelines". With nullopt a built-in name is used,
// which keeps the sentence whole before any organisation is cached.
QString RefundPolicyScreen::getParagraphHeader(const std::optional<QString> &organizationName)
{
    return QStringLiteral("Read the terms and conditions of ") + organizationName.value_or(QStringLiteral("Orvane")) +
           QStringLiteral(" . Understand the guidelines, policies, and legal agreements that govern the use of our "
                          "website and our services in Canada. Your trust and compliance are important to us.");
}

// Composes the contact paragraph as two lines, split by the "\n" before "You may contact us". Each
// of the three values falls back by itself, so one missing detail does not hide the others: with
// only the name "North" cached, the first line ends in "North" and the second in "N/A N/A". Email
// and business address share the second line, with a single space between them.
QString RefundPolicyScreen::getSection21(const std::optional<QString> &name, const std::optional<QString> &email,
                                         const std::optional<QString> &businessAddress)
{
    return QStringLiteral("This website is owned and operated by ") + name.value_or(notAvailable) +
           QStringLiteral("\nYou may contact us regarding these Terms and Conditions by writing or emailing us at the "
                          "following address: ") +
           email.value_or(notAvailable) + QLatin1Char(' ') + businessAddress.value_or(notAvailable);
}

// Makes one heading with its paragraph below it. The section comes back without a parent, so the
// caller must add it to a layout that takes ownership. Its two labels are children of the section
// and go with it. The object names are the same in every section, so a search by name is only
// unambiguous when it starts from a single section, as the constructor does for the contact
// paragraph.
QWidget *RefundPolicyScreen::getSection(const QString &heading, const QString &body)
{
    auto *section = new QWidget;
    section->setObjectName(QStringLiteral("section"));
    auto *column = new QVBoxLayout(section);
    column->setContentsMargins(0, 8, 0, 8);
    column->setSpacing(6);
    QLabel *head = text(heading, 16, true, section);
    head->setObjectName(QStringLiteral("heading"));
    QLabel *paragraph = text(body, 14, false, section);
    paragraph->setObjectName(QStringLiteral("body"));
    column->addWidget(head);
    column->addWidget(paragraph);
    return section;
}

// Creates all widgets from top to bottom in the order they are read. The introduction, the contact
// paragraph and the footer are created empty, and their pointers are kept for _build to fill. The
// title bar shows "POLICY", while the heading inside the page reads "Terms of Service".
RefundPolicyScreen::RefundPolicyScreen(QWidget *parent) : TitledPage(QStringLiteral("Policy").toUpper(), parent)
{
    setObjectName(QStringLiteral("RefundPolicyScreen"));
    // The scroll area gets the whole body, edge to edge, so the spacing around the text has to
    // come from the scroll column inside it.
    body()->setContentsMargins(0, 0, 0, 0);
    const ScrollColumn scroll = scrollColumn(this, 24, 12);
    QWidget *page = scroll.content;
    QVBoxLayout *column = scroll.column;

    QLabel *title = text(QStringLiteral("Terms of Service"), 24, true, page);
    title->setAlignment(Qt::AlignCenter);
    column->addWidget(title);
    QWidget *rule = myDivider(page);
    // The short rule under the title needs both a fixed width and the centring in the next call;
    // the divider further down has neither and may span the column.
    rule->setFixedWidth(120);
    column->addWidget(rule, 0, Qt::AlignHCenter);
    _introduction = text(QString(), 14, false, page);
    _introduction->setObjectName(QStringLiteral("introduction"));
    column->addWidget(_introduction);
    // Fixed text, unlike the year in the footer, so it has to be edited by hand when the terms
    // change.
    column->addWidget(text(QStringLiteral("The Terms and Conditions were last updated on 2024"), 14, false, page));
    column->addWidget(myDivider(page));
    for (const Section &section : fixedSections())
        column->addWidget(getSection(section.header, section.body));
    // Made by the same function as the fixed sections so that it looks the same, but with an empty
    // body, because its text comes from the cache and can change while the page exists.
    QWidget *contact = getSection(QStringLiteral("21. Contact information"), QString());
    // Replaces the general name "section" so that this one can be told apart. The names of the
    // labels inside it are not affected, which the search below depends on.
    contact->setObjectName(QStringLiteral("contactSection"));
    // getSection returns only the outer widget, so the paragraph is found by the name it was given
    // there. The two must stay in step: if "body" were renamed in getSection alone, _contact would
    // be null and _build would crash on it.
    _contact = contact->findChild<QLabel *>(QStringLiteral("body"));
    column->addWidget(contact);
    // The empty family overrides the default argument, so the footer does not ask for the font
    // used in the rest of the page.
    _footer = text(QString(), 12, false, page, QString());
    _footer->setObjectName(QStringLiteral("footer"));
    _footer->setAlignment(Qt::AlignCenter);
    column->addWidget(_footer);
    body()->addWidget(scroll.area);
    // Comes last because _build writes to all three kept labels without checking them. The page
    // thus has its texts before it is first shown.
    _build();
}

// Refreshes the texts each time the page appears and, once, subscribes to the account's changes.
// The refresh covers whatever changed in the cache while there was no subscription, and the
// subscription covers changes while the page exists. Qt can send this event many times to one
// widget, so what happens here must bear repeating.
void RefundPolicyScreen::showEvent(QShowEvent *event)
{
    TitledPage::showEvent(event);
    // Without this flag each showing would add another connection, and after three showings one
    // state change would run _build three times.
    if (!_following) {
        // The account object may not be found. The flag then stays false, so the next showing
        // tries again, and until then the texts are still refreshed on each showing.
        if (AppCubit *account = AppCubit::get(this)) {
            // With this page as the receiver, Qt drops the connection when the page is destroyed.
            // The signal only tells that something changed; _build reads the values from the
            // cache, not from the account.
            connect(account, &AppCubit::stateChanged, this, &RefundPolicyScreen::_build);
            _following = true;
        }
    }
    _build();
}

// Rewrites the three changing labels from the cache and touches nothing else, so it can be called
// any number of times. It needs the constructor to have set all three pointers.
void RefundPolicyScreen::_build()
{
    // Read once and used for all three labels, so they agree on the name within one pass, though
    // the contact paragraph replaces a missing one differently.
    const std::optional<QString> name = stored(QStringLiteral("organizationName"));
    _introduction->setText(getParagraphHeader(name));
    _contact->setText(getSection21(name, stored(QStringLiteral("organizationEmailAddress")),
                                   stored(QStringLiteral("organizationBusinessAddress"))));
    // The year is taken from the local clock at each call, giving for example "North - 2030". A
    // page left open over New Year keeps the old year until it is shown again or the account
    // changes.
    _footer->setText(name.value_or(QStringLiteral("Orvane")) + QStringLiteral(" - ") +
                     QString::number(QDate::currentDate().year()));
}
