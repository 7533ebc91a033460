#include "modules/settings/settings_screen.h"

#include "core/translations/app_translations.h"
#include "modules/AppCubit/app_cubit.h"
#include "modules/logs/log_screen.h"
#include "modules/logs/logs_configurations_screen.h"
#include "modules/profile/profile_screen.h"
#include "modules/queue_control_panel/queue_control_panel_screen.h"
#include "modules/reports/faq_screen.h"
#include "modules/reports/refund_policy_screen.h"
#include "modules/settings/language_sheet.h"
#include "platform/app_session.h"
#include "platform/focus_place.h"
#include "platform/leading_edge.h"
#include "platform/material_icon.h"
#include "platform/navigator.h"
#include "platform/progress_circle.h"
#include "platform/tinted_picture.h"
#include "shared/components/app_bars/schedule_app_bar.h"
#include "shared/components/default_button.h"
#include "shared/components/my_divider.h"
#include "shared/components/navigation.h"
#include "shared/components/screen_drawers.h"
#include "shared/local/cache_helper.h"
#include "shared/network/color_manager.h"
#include "widgets/text/plain_label.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

namespace {

// One line of text cut with an ellipsis to the width it gets.
class ElidedLabel : public QLabel {
public:
    explicit ElidedLabel(QString text) : _full(std::move(text))
    {
        setText(_full);
        alignToLeadingEdge(this);
        setMinimumWidth(1);
        setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    }
    QString fullText() const { return _full; }

protected:
    void resizeEvent(QResizeEvent *event) override
    {
        setText(fontMetrics().elidedText(_full, Qt::ElideRight, width()));
        QLabel::resizeEvent(event);
    }

private:
    QString _full;
};

QString storedLanguage()
{
    const Json::Value lang = CacheHelper::getData(QStringLiteral("lang"));
    return lang.is_string() ? Json::toQString(lang.get_string()) : QString();
}

QLabel *heading(const QString &text, bool rightToLeft)
{
    auto *label = new PlainLabel(text);
    label->setObjectName(QStringLiteral("heading"));
    QFont font(QStringLiteral("DMSans"));
    font.setPixelSize(18);
    font.setWeight(QFont::DemiBold);
    label->setFont(font);
    // Inset from the side the language reads from, whatever the layout direction.
    label->setAlignment((rightToLeft ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignAbsolute | Qt::AlignVCenter);
    label->setIndent(20);
    label->setStyleSheet(QStringLiteral("color: %1;").arg(ColorManager::mainColorDark.name()));
    return label;
}

// A flat button holding a row of widgets.
QPushButton *rowButton(const QString &name)
{
    auto *button = new QPushButton;
    button->setObjectName(name);
    button->setFlat(true);
    button->setCursor(Qt::PointingHandCursor);
    button->setMinimumHeight(52);
    button->setStyleSheet(QStringLiteral("QPushButton { border: none; border-radius: 0px; background: transparent; }"
                                         "QPushButton:hover { background: %1; }")
                              .arg(ColorManager::secondColor.name()));
    auto *line = new QHBoxLayout(button);
    line->setContentsMargins(20, 8, 20, 8);
    line->setSpacing(16);
    return button;
}

void addToRow(QPushButton *button, QWidget *part, int stretch = 0)
{
    part->setAttribute(Qt::WA_TransparentForMouseEvents);
    static_cast<QHBoxLayout *>(button->layout())->addWidget(part, stretch);
}

} // namespace

SettingsScreen::SettingsScreen(QWidget *parent)
    : TitledPage(AppTranslations::tr(QStringLiteral("Resources.NavigationGroups.settings")).toUpper(), parent),
      _languages{{QStringLiteral("Arabic (ar)"), QStringLiteral("ar")},
                 {QStringLiteral("English (en)"), QStringLiteral("en")},
                 {QStringLiteral("French (fr)"), QStringLiteral("fr")},
                 {QStringLiteral("German (de)"), QStringLiteral("de")}},
      _scroll(new QScrollArea(this))
{
    setObjectName(QStringLiteral("settingsScreen"));
    _appBar = new SettingAppBar(title());
    hostDrawers(this, _appBar, routeName);
    setAppBar(_appBar);
    body()->setContentsMargins(0, 0, 0, 0);
    _scroll->setWidgetResizable(true);
    _scroll->setFrameShape(QFrame::NoFrame);
    body()->addWidget(_scroll, 1);
    _getAppVersion();
}

QList<SettingsModel> SettingsScreen::generalRows()
{
    const S strings = AppSession::strings();
    const QString logSettings = AppTranslations::tr(QStringLiteral("Resources.RolesSections.Log Configurations"));
    return {
        {QStringLiteral("assets/icons/Icons - Settings/user.svg"), strings.account_information(),
         [] { return new ProfileScreen; }},
        {QStringLiteral("assets/icons/log-configurations.png"), logSettings,
         [] { return new LogsConfigurationsScreen; }},
        {QStringLiteral("assets/icons/Icons - Settings/Translation.svg"), strings.language(), {}},
    };
}

QList<SettingsModel> SettingsScreen::supportRows()
{
    const auto row = [](const char *icon, const char *key, std::function<QWidget *()> target) {
        return SettingsModel{QString::fromLatin1(icon), AppTranslations::tr(QString::fromLatin1(key)),
                             std::move(target)};
    };
    return {
        row("assets/icons/Icons - Settings/info-circle.svg", "Resources.Labels.faqs", [] { return new FAQScreen; }),
        row("assets/icons/Icons - Settings/Policy.svg", "Resources.Labels.policies",
            [] { return new RefundPolicyScreen; }),
        row("assets/icons/selected-file.svg", "Resources.Labels.logs_configuration", [] { return new LogScreen; }),
        row("assets/icons/control-panel.svg", "Models.FileManager.actions", [] { return new QueueControlPanelScreen; }),
    };
}

QWidget *SettingsScreen::buildIcon(const QString &asset)
{
    constexpr int size = 24;
    // Tinted: the drawn shape in the main colour.
    const QPixmap image = tintedPicture(asset, QSize(size, size), ColorManager::mainColor);
    auto *label = new QLabel;
    label->setObjectName(QStringLiteral("icon"));
    label->setPixmap(image);
    label->setFixedSize(size, size);
    return label;
}

QWidget *SettingsScreen::buildSettingItem(const SettingsModel &row)
{
    QPushButton *button = rowButton(QStringLiteral("settingItem"));
    button->setAccessibleName(row.label);
    button->setProperty("languageRow", !row.target);
    addToRow(button, buildIcon(row.icon));
    auto *label = new ElidedLabel(row.label);
    label->setObjectName(QStringLiteral("label"));
    QFont font(QStringLiteral("DMSans"));
    font.setPixelSize(16);
    label->setFont(font);
    addToRow(button, label, 1);
    const bool rightToLeft = storedLanguage() == QLatin1String("ar");
    addToRow(button, MaterialIcon::label(rightToLeft ? MaterialIcon::arrowBackIos : MaterialIcon::arrowForwardIos, 18,
                                         ColorManager::mainColor));
    connect(button, &QPushButton::clicked, this, [this, target = row.target] {
        if (!target)
            _openLanguageSheet();
        else
            navigateTo(this, target());
    });
    return button;
}

LanguageSheet *SettingsScreen::LangBottomSheet(const QList<LangModel> &languages)
{
    return new LanguageSheet(languages, [this](const LangModel &language) { return buildLangItem(language); });
}

QWidget *SettingsScreen::buildLangItem(const LangModel &language)
{
    QPushButton *button = rowButton(QStringLiteral("lang_") + language.code);
    auto *code = new PlainLabel(language.code.toUpper());
    code->setObjectName(QStringLiteral("code"));
    code->setFixedWidth(36);
    QFont bold(QStringLiteral("DMSans"));
    bold.setPixelSize(16);
    bold.setWeight(QFont::Bold);
    code->setFont(bold);
    addToRow(button, code);
    auto *label = new ElidedLabel(language.label);
    label->setObjectName(QStringLiteral("label"));
    addToRow(button, label, 1);
    if (storedLanguage() == language.code) {
        QLabel *check = MaterialIcon::label(MaterialIcon::check, 22, ColorManager::mainColor);
        check->setObjectName(QStringLiteral("check"));
        addToRow(button, check);
    }
    connect(button, &QPushButton::clicked, this, [this, code = language.code] { _chooseLanguage(code); });
    return button;
}

void SettingsScreen::showEvent(QShowEvent *event)
{
    if (!_account) {
        _account = AppCubit::get(this);
        if (_account) {
            connect(_account, &AppCubit::stateChanged, this, [this] {
                _build();
                if (_sheet)
                    _sheet->refresh();
            });
        }
    }
    TitledPage::showEvent(event);
}

void SettingsScreen::_build()
{
    const S strings = AppSession::strings();
    const bool rightToLeft = storedLanguage() == QLatin1String("ar");
    setTitle(AppTranslations::tr(QStringLiteral("Resources.NavigationGroups.settings")).toUpper());
    _appBar->setTitle(title());
    auto *content = new QWidget;
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(0, 16, 0, 24);
    column->setSpacing(0);
    const auto group = [&](const QString &title, const QList<SettingsModel> &rows) {
        column->addWidget(heading(title, rightToLeft));
        column->addSpacing(8);
        for (qsizetype index = 0; index < rows.size(); ++index) {
            if (index > 0)
                column->addWidget(myDivider());
            column->addWidget(buildSettingItem(rows[index]));
        }
        column->addSpacing(24);
    };
    group(strings.general(), generalRows());
    group(strings.support(), supportRows());

    DefaultButtonOptions look;
    look.color = QColor(Qt::transparent);
    look.borderColor = ColorManager::mainColor;
    look.textColor = ColorManager::mainColor;
    look.isUpperCase = false;
    DefaultButton *logout = defaultButton(
        [this] {
            if (_account)
                _account->logout(this);
        },
        strings.logout(), look);
    logout->setObjectName(QStringLiteral("logout"));
    auto *padded = new QHBoxLayout;
    padded->setContentsMargins(20, 0, 20, 0);
    padded->addWidget(logout);
    column->addLayout(padded);
    column->addSpacing(16);
    if (_isLoading) {
        column->addWidget(new ProgressCircle, 0, Qt::AlignHCenter);
    } else {
        auto *version = new PlainLabel(QStringLiteral("v ") + _version);
        version->setObjectName(QStringLiteral("version"));
        version->setAlignment(Qt::AlignCenter);
        column->addWidget(version);
    }
    column->addStretch();

    const FocusPlace place = FocusPlace::of(_scroll->widget());
    QWidget *old = _scroll->takeWidget();
    _scroll->setWidget(content);
    if (old) {
        // The keyboard stays where it was.
        place.restoreIn(content);
        // The button pressed may be the one whose state change led here: let it finish first.
        old->hide();
        old->deleteLater();
    }
}

void SettingsScreen::_getAppVersion()
{
    _isLoading = true;
    _version = QCoreApplication::applicationVersion();
    // Without a version from the platform the loading animation stays.
    _isLoading = _version.isEmpty();
    _build();
}

void SettingsScreen::_openLanguageSheet()
{
    Navigator *navigator = Navigator::of(this);
    if (!navigator)
        return;
    LanguageSheet *sheet = LangBottomSheet(_languages);
    _sheet = sheet;
    RouteOptions options;
    options.kind = RouteKind::BottomSheet;
    navigator->open(sheet, options);
}

QCoro::Task<> SettingsScreen::_chooseLanguage(QString code)
{
    const QPointer<SettingsScreen> self(this);
    const QPointer<AppCubit> account = _account;
    if (!account)
        co_return;
    QCoro::Task<bool> language = account->changeLanguageServer(code);
    AppCubit::ProfileUpdate update;
    update.language = code;
    account->updateUserData(update);
    const bool applied = co_await std::move(language);
    if (!applied)
        co_return;
    co_await AppTranslations::load(code);
    if (!self)
        co_return;
    _build();
    if (_sheet)
        _sheet->refresh();
}
