#pragma once

#include "platform/material_icon.h"
#include "platform/text_editing_controller.h"
#include "shared/network/color_manager.h"

#include <QCoroTask>
#include <QLabel>
#include <QPointer>
#include <QWidget>

class LoginCubit;
class LoginForm;

// What each layout of the sign-in screen is built from.
struct LoginLayoutInputs {
    TextEditingController *userName = nullptr;
    TextEditingController *password = nullptr;
    QPointer<LoginCubit> cubit;
    // The stored "link" followed by "storage/".
    QString storageBase;
};

// The organisation's logo when one is stored, else its name.
class LogoSection : public QWidget {
    Q_OBJECT
public:
    LogoSection(bool isTablet, bool isDesktop, const QString &storageBase, QWidget *parent = nullptr);

private:
    QCoro::Task<> _loadLogo(QString address, int height);

    QLabel *_image = nullptr;
    bool _isDesktop;
};

class FeatureItem : public QWidget {
    Q_OBJECT
public:
    FeatureItem(MaterialIcon::Glyph icon, const QString &text, const QColor &color, QWidget *parent = nullptr);
};

// The three promises of the service, in one colour.
class FeatureList : public QWidget {
    Q_OBJECT
public:
    explicit FeatureList(const QColor &color = ColorManager::mainColor, QWidget *parent = nullptr);
};

class MobileLoginLayout : public QWidget {
    Q_OBJECT
public:
    explicit MobileLoginLayout(const LoginLayoutInputs &inputs, QWidget *parent = nullptr);
};

class TabletLoginLayout : public QWidget {
    Q_OBJECT
public:
    explicit TabletLoginLayout(const LoginLayoutInputs &inputs, QWidget *parent = nullptr);
};

class DesktopLoginLayout : public QWidget {
    Q_OBJECT
public:
    explicit DesktopLoginLayout(const LoginLayoutInputs &inputs, QWidget *parent = nullptr);
};

// Shows the layout for the width it has: desktop from 1200, tablet from
// 600, mobile below; chosen again on every resize.
class ResponsiveLayout : public QWidget {
    Q_OBJECT
public:
    enum class Kind { Mobile, Tablet, Desktop };

    explicit ResponsiveLayout(LoginLayoutInputs inputs, QWidget *parent = nullptr);

    static Kind kindFor(int width);
    // The layout shown now; null before the first resize.
    QWidget *current() const { return _current; }
    LoginForm *form() const;

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    LoginLayoutInputs _inputs;
    QPointer<QWidget> _current;
    Kind _kind = Kind::Mobile;
};
