/*
 * Builds a fixed-width card with an icon, a title, two counts and a details button, all filled
 * once from the constructor's arguments. The counts have no setter here, so new numbers need a new
 * card. The button leads to openDetails, which records the current page and then opens the screen
 * made by the stored builder.
 */
#include "shared/components/dashboard/customer_dashboard_widget.h"

#include "core/translations/app_translations.h"
#include "platform/app_session.h"
#include "shared/components/dashboard/dashboard_text.h"
#include "shared/components/navigation.h"
#include "shared/local/cache_helper.h"
#include "shared/network/color_manager.h"

#include <QGraphicsDropShadowEffect>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

const QString kFamily = QStringLiteral("DMSerifDisplay");

// Stacks the caption above the number and derives both object names from one stem: "new" gives
// "newLabel" and "newCount".
QWidget *countColumn(const QString &label, int count, const QString &name, int labelSize)
{
    auto *column = new QWidget;
    auto *layout = new QVBoxLayout(column);
    layout->setContentsMargins(0, 0, 0, 0);
    auto *caption = dashboardLabel(label, kFamily, ColorManager::mainColorDark, labelSize);
    caption->setObjectName(name + QStringLiteral("Label"));
    layout->addWidget(caption);
    auto *value = dashboardLabel(QString::number(count), kFamily, ColorManager::mainColorDark, 18);
    value->setObjectName(name + QStringLiteral("Count"));
    layout->addWidget(value);
    return column;
}

} // namespace

CustomerDashboardWidget::CustomerDashboardWidget(int newCount, QPixmap icon, int overdueCount, QString title,
                                                 std::function<QWidget *()> screenBuilder, QString overdueLabel,
                                                 QString newLabel, QWidget *parent)
    : QFrame(parent), _screenBuilder(std::move(screenBuilder))
{
    setObjectName(QStringLiteral("customerDashboard"));
    // The selector names this card's object name, so the background and rounding don't spread to
    // the labels and button inside. The two names must stay equal.
    setStyleSheet(QStringLiteral("#customerDashboard { background: %1; border-radius: 12px; }")
                      .arg(ColorManager::primaryBTNColorYellow.name()));
    setFixedWidth(300);
    auto *shadow = new QGraphicsDropShadowEffect(this);
    shadow->setBlurRadius(3);
    shadow->setOffset(0, 1);
    shadow->setColor(QColor(0, 0, 0, 60));
    setGraphicsEffect(shadow);

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(16, 16, 16, 16);
    column->setSpacing(16);
    auto *iconLabel = new QLabel;
    iconLabel->setPixmap(icon);
    iconLabel->setAlignment(Qt::AlignCenter);
    column->addWidget(iconLabel);
    auto *titleLabel = dashboardLabel(title, kFamily, ColorManager::mainColorDark, 20);
    titleLabel->setObjectName(QStringLiteral("title"));
    column->addWidget(titleLabel);

    auto *counts = new QHBoxLayout;
    // The stretches share the spare width 1:2:1, so 100 spare pixels become 25 at either side and
    // 50 between the columns.
    counts->addStretch(1);
    counts->addWidget(countColumn(newLabel, newCount, QStringLiteral("new"), 18));
    counts->addStretch(2);
    counts->addWidget(countColumn(overdueLabel, overdueCount, QStringLiteral("overdue"), 14));
    counts->addStretch(1);
    column->addLayout(counts);

    // The text is looked up once, so a card already built keeps its wording if the language
    // changes later.
    auto *details = new QPushButton(AppTranslations::tr(QStringLiteral("Models.FaxGroup.details")));
    details->setObjectName(QStringLiteral("details"));
    QFont font(kFamily);
    font.setPixelSize(14);
    details->setFont(font);
    details->setCursor(Qt::PointingHandCursor);
    details->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: white; border: none; "
                                          "border-radius: 18px; padding: 8px 20px; }")
                               .arg(ColorManager::mainColor.name()));
    connect(details, &QPushButton::clicked, this, &CustomerDashboardWidget::openDetails);
    auto *buttonBox = new QHBoxLayout;
    buttonBox->setContentsMargins(8, 8, 8, 8);
    buttonBox->addWidget(details, 0, Qt::AlignHCenter);
    column->addLayout(buttonBox);
}

void CustomerDashboardWidget::openDetails()
{
    // Without a builder the click does nothing, and the current page stays as it was.
    if (!_screenBuilder)
        return;
    // The page name goes to both the running session and the cache. This happens before the
    // builder runs, so the new screen can already read it from the session while it is being
    // constructed.
    const QString page = QStringLiteral("TicketCustomer");
    AppSession::instance().setCurrentPage(page);
    CacheHelper::saveData(QStringLiteral("current_page"), Json::fromQString(page));
    navigateTo(this, _screenBuilder());
}
