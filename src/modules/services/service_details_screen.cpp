/*
 * Lays out one service record as a column of bordered blocks under an app bar. The constructor
 * does all the building: it formats each value, passes it to _buildCustomContainer() and adds the
 * result to a scrolled body. That helper has three shapes, plain, HTML and a row with an extra
 * widget, and all of them take their caption from _buildTextColumn(). Leaving by key or mouse goes
 * through requestBack(), which runs the callback before closing the page.
 */
#include "modules/services/service_details_screen.h"

#include "core/translations/app_translations.h"
#include "modules/services/service_edit_screen.h"
#include "modules/services/service_record.h"
#include "modules/services/service_view_screen.h"
#include "platform/leading_edge.h"
#include "platform/material_icon.h"
#include "platform/navigator.h"
#include "shared/components/app_bars/details_app_bar.h"
#include "shared/components/form_page.h"
#include "shared/components/html_view.h"
#include "shared/network/color_manager.h"
#include "shared/utilities/bidi_text.h"
#include "widgets/container/custom_container_border.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {

QString translated(const char *key)
{
    return AppTranslations::tr(QLatin1String(key));
}

QLabel *plain(const QString &text, int size, int weight, const QString &color, QWidget *parent = nullptr)
{
    // The parent may be null; the label then gets its parent from the layout it is added to.
    auto *label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    label->setFont(FormPage::dmSans(size, weight));
    label->setStyleSheet(QStringLiteral("color: %1;").arg(color));
    alignToLeadingEdge(label);
    return label;
}

// The stored HTML, or the fallback shown as plain text.
QString htmlOr(const Json::Object &service, std::string_view key, const QString &fallback)
{
    // Only a missing or null value takes the fallback; a stored empty string does not. The
    // fallback is escaped because it ends up in the same HTML view as stored markup, so a "<" in
    // it stays a visible character.
    const Json::Value *value = service.if_contains(key);
    if (!value || value->is_null())
        return fallback.toHtmlEscaped();
    return ServiceRecord::text(service, key);
}

} // namespace

ServiceDetailsScreen::ServiceDetailsScreen(Json::Object service, std::function<void()> onBack, QWidget *parent)
    : QWidget(parent), _service(std::move(service)), _onBack(std::move(onBack))
{
    setObjectName(QStringLiteral("ServiceDetailsScreen"));
    setAutoFillBackground(true);
    // Without a focus policy the page could not take keyboard focus, and Escape would not reach
    // keyPressEvent() through it.
    setFocusPolicy(Qt::StrongFocus);
    QFont family = font();
    family.setFamily(QStringLiteral("DMSans"));
    setFont(family);

    auto *page = new QVBoxLayout(this);
    page->setContentsMargins(0, 0, 0, 0);
    page->setSpacing(0);
    // Captured by value so that the edit factory does not depend on this page still existing. The
    // service parameter is already empty at this point, hence the copy from the member.
    const Json::Object record = _service;
    page->addWidget(new DetailsAppBar([record] { return new ServiceEditScreen(record); },
                                      [] { return new ServiceViewScreen; }, translated("Models.FaxGroup.details"),
                                      std::nullopt, this));

    auto *scroll = new QScrollArea(this);
    scroll->setObjectName(QStringLiteral("detailsScroll"));
    scroll->setFrameShape(QFrame::NoFrame);
    // Lets the body follow the width of the viewport, so the word-wrapped labels and the HTML
    // blocks use the space there is.
    scroll->setWidgetResizable(true);
    auto *body = new QWidget;
    auto *blocks = new QVBoxLayout(body);
    blocks->setContentsMargins(16, 16, 16, 16);
    blocks->setSpacing(16);
    const QString &na = ServiceRecord::notAvailable;

    QWidget *name =
        _buildCustomContainer(translated("Models.Service.name"), ServiceRecord::text(_service, "name", na), {});
    name->setObjectName(QStringLiteral("nameBlock"));
    blocks->addWidget(name);

    // Built without a parent; the row of the category block adopts it below.
    auto *active = new QWidget;
    auto *activeColumn = new QVBoxLayout(active);
    activeColumn->setContentsMargins(0, 0, 0, 0);
    activeColumn->addWidget(plain(translated("Models.Service.active"), 12, QFont::Normal, QStringLiteral("#424242")));
    const bool on = Json::isOn(_service, "active");
    // The same flag picks the icon, its colour and its object name, so the three cannot disagree.
    QLabel *mark = MaterialIcon::label(on ? MaterialIcon::checkCircle : MaterialIcon::cancel, 22,
                                       on ? ServiceRecord::green : ServiceRecord::red, active);
    mark->setObjectName(on ? QStringLiteral("checkIcon") : QStringLiteral("cancelIcon"));
    activeColumn->addWidget(mark, 0, Qt::AlignHCenter);
    QWidget *category = _buildCustomContainer(translated("Models.Service.category"),
                                              ServiceRecord::text(_service, "category", na), {false, true, active});
    category->setObjectName(QStringLiteral("categoryBlock"));
    blocks->addWidget(category);

    QWidget *description =
        _buildCustomContainer(translated("Models.Service.description"),
                              htmlOr(_service, "description", translated("Resources.Sections.empty")), {true});
    description->setObjectName(QStringLiteral("descriptionBlock"));
    blocks->addWidget(description);

    QLabel *amount = plain(amountText(_service), 16, QFont::Bold, QStringLiteral("#212121"));
    amount->setObjectName(QStringLiteral("amount"));
    // The raw JSON value is passed on, null pointer included, because _buildTypeText() handles a
    // missing type itself. The amount label takes the place at the end of the row.
    QWidget *type = _buildCustomContainer(translated("Models.Service.type"),
                                          _buildTypeText(_service.if_contains("type")), {false, true, amount});
    type->setObjectName(QStringLiteral("typeBlock"));
    blocks->addWidget(type);

    QWidget *footer = _buildCustomContainer(
        translated("Models.Service.invoice_footer_text"),
        htmlOr(_service, "invoice_footer_text", QStringLiteral("No invoice footer available")), {true});
    footer->setObjectName(QStringLiteral("invoiceFooterBlock"));
    blocks->addWidget(footer);

    // Here a missing date shows notAvailable after the label, so the line is not left without a
    // value.
    QLabel *created =
        plain(BidiText::labelled(translated("Models.CustomerInvoiceTemplate.created_date"),
                                 ServiceRecord::datePart(_service, "created_at", na), QStringLiteral(" ")),
              12, QFont::Normal, QStringLiteral("grey"));
    created->setObjectName(QStringLiteral("created"));
    // Set after plain() because that helper has already aligned the label to the leading edge.
    created->setAlignment(Qt::AlignCenter);
    blocks->addWidget(created);
    blocks->addStretch(1);
    scroll->setWidget(body);
    page->addWidget(scroll, 1);
}

QString ServiceDetailsScreen::_buildTypeText(const Json::Value *type)
{
    // Matched by position with ServiceRecord::periods(), so both lists must keep the same order,
    // and a new period needs a word here too.
    static const QStringList words = {QStringLiteral("One time"), QStringLiteral("Daily"), QStringLiteral("Weekly"),
                                      QStringLiteral("Monthly"), QStringLiteral("Yearly")};
    if (!type || !type->is_string())
        return ServiceRecord::notAvailable;
    // The type at position 2 of periods() becomes "Weekly". A string that is not in the list gives
    // -1 and falls back to notAvailable, as does a type that is no string.
    const qsizetype index = ServiceRecord::periods().indexOf(Json::toQString(type->get_string()));
    return index < 0 ? ServiceRecord::notAvailable : words.at(index);
}

QString ServiceDetailsScreen::amountText(const Json::Object &service)
{
    // An amount is prefixed as stored, without rounding or grouping: "12.5" gives "$12.5", and a
    // missing amount gives "$0.00".
    return QStringLiteral("$") + ServiceRecord::text(service, "amount", QStringLiteral("0.00"));
}

QWidget *ServiceDetailsScreen::_buildTextColumn(const QString &label, const QString &value)
{
    auto *column = new QWidget;
    auto *layout = new QVBoxLayout(column);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(4);
    QLabel *caption = plain(label, 12, QFont::Bold, QStringLiteral("grey"), column);
    caption->setObjectName(QStringLiteral("label"));
    layout->addWidget(caption);
    QLabel *shown = plain(value, 14, QFont::DemiBold, QStringLiteral("#212121"), column);
    shown->setObjectName(QStringLiteral("value"));
    // Only the value can be selected and copied; the caption cannot.
    shown->setTextInteractionFlags(Qt::TextSelectableByMouse);
    layout->addWidget(shown);
    return column;
}

QWidget *ServiceDetailsScreen::_buildCustomContainer(const QString &label, const QString &value,
                                                     const BlockOptions &options)
{
    auto *content = new QWidget;
    // isRow is tested first, so options with both flags set show the value as plain text. The
    // extra widget is placed, and thereby owned, only in this branch; in the other two it would be
    // neither shown nor adopted.
    if (options.isRow) {
        auto *row = new QHBoxLayout(content);
        row->setContentsMargins(0, 0, 0, 0);
        row->addWidget(_buildTextColumn(label, value), 1, Qt::AlignTop);
        if (options.additionalWidget)
            row->addWidget(options.additionalWidget, 0, Qt::AlignTop);
    } else if (options.isHtml) {
        auto *column = new QVBoxLayout(content);
        column->setContentsMargins(0, 0, 0, 0);
        // Only the caption is wanted from the text column here, so its value stays empty and the
        // HTML view below carries the content.
        column->addWidget(_buildTextColumn(label, QString()));
        auto *html = new HtmlView(value, content);
        html->setObjectName(QStringLiteral("html"));
        column->addWidget(html);
    } else {
        auto *column = new QVBoxLayout(content);
        column->setContentsMargins(0, 0, 0, 0);
        column->addWidget(_buildTextColumn(label, value));
    }
    return new CustomContainerBorder(ColorManager::gray, CrossAxisAlignment::stretch, std::nullopt, content);
}

void ServiceDetailsScreen::requestBack()
{
    // The flag is set before the callback runs, so a repeated Escape or back click, or a callback
    // that leads back here, cannot run _onBack or close the page a second time.
    if (_leaving)
        return;
    _leaving = true;
    if (_onBack)
        _onBack();
    // Without a navigator the callback has still run, but the page stays where it is.
    if (Navigator *navigator = Navigator::of(this))
        navigator->close(this);
}

void ServiceDetailsScreen::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape || event->key() == Qt::Key_Back) {
        // Accepting the key keeps it from travelling on to the parent widget, which could
        // otherwise react to the same press.
        event->accept();
        requestBack();
        return;
    }
    QWidget::keyPressEvent(event);
}

void ServiceDetailsScreen::mouseReleaseEvent(QMouseEvent *event)
{
    // The mouse's back button acts on release; other buttons keep the default handling.
    if (event->button() == Qt::BackButton) {
        event->accept();
        requestBack();
        return;
    }
    QWidget::mouseReleaseEvent(event);
}
