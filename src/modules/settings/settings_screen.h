#pragma once

#include "modules/settings/settings_model.h"
#include "platform/titled_page.h"

#include <QCoroTask>
#include <QList>
#include <QPointer>
#include <QScrollArea>

class AppCubit;
class SettingAppBar;
class LanguageSheet;

// The signed-in user's account hub: the "General" and "Support" rows, the
// language sheet, the logout button and the version line. Built again on
// every state of the account holder.
class SettingsScreen : public TitledPage {
    Q_OBJECT
public:
    // The name the side menu knows this screen by.
    static inline const QString routeName = QStringLiteral("setting");

    explicit SettingsScreen(QWidget *parent = nullptr);

    QString version() const { return _version; }
    bool isLoading() const { return _isLoading; }
    const QList<LangModel> &languages() const { return _languages; }
    // The rows of both groups in their order, in the current language.
    static QList<SettingsModel> generalRows();
    static QList<SettingsModel> supportRows();
    // The open language sheet; null when it is closed.
    LanguageSheet *languageSheet() const { return _sheet; }

    // A tinted 24 by 24 image of the asset: vector for ".svg", raster otherwise.
    static QWidget *buildIcon(const QString &asset);
    QWidget *buildSettingItem(const SettingsModel &row);
    LanguageSheet *LangBottomSheet(const QList<LangModel> &languages);
    QWidget *buildLangItem(const LangModel &language);

protected:
    void showEvent(QShowEvent *event) override;

private:
    void _build();
    void _getAppVersion();
    void _openLanguageSheet();
    // Applies the language on the server, then, only when it was applied,
    // loads the translation table of that language.
    QCoro::Task<> _chooseLanguage(QString code);

    QString _version;
    bool _isLoading = true;
    QList<LangModel> _languages;
    SettingAppBar *_appBar;
    QScrollArea *_scroll;
    QPointer<AppCubit> _account;
    QPointer<LanguageSheet> _sheet;
};
