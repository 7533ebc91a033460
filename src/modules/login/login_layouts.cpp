/*
 * Builds the sign-in page in three widths and swaps them as the window changes. ResponsiveLayout
 * picks a kind from its width in resizeEvent and makes the mobile, tablet or desktop layout from
 * one shared set of inputs, which carry the text controllers and the cubit and so outlast the
 * swap. The layouts are put together from the helpers at the top: a scroll area with its own
 * background, styled labels, the form card and a fade-in. LogoSection and the footers read the
 * organisation's details from the local cache, and the logo picture arrives later through a
 * coroutine.
 */
#include "modules/login/login_layouts.h"

#include "modules/login/cubit/login_cubit.h"

#include "Api/api_client.h"
#include "modules/login/login_form.h"
#include "modules/login/wrapping_label.h"
#include "platform/progress_circle.h"
#include "shared/local/cache_helper.h"
#include "shared/utilities/app_theme.h"
#include "widgets/text/plain_label.h"

#include <QElapsedTimer>
#include <QGraphicsDropShadowEffect>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QPainter>
#include <QPointer>
#include <QPropertyAnimation>
#include <QResizeEvent>
#include <QScrollArea>
#include <QVBoxLayout>

#include <algorithm>

namespace {

const QString serif = QStringLiteral("DMSerifDisplay");

// Gives nullopt unless the stored value is a string. An empty string still counts as stored, so
// value_or does not replace it; a caller that needs visible text must check isEmpty too, as
// LogoSection does for the logo.
std::optional<QString> storedText(const QString &key)
{
    const Json::Value value = CacheHelper::getData(key);
    if (!value.is_string())
        return std::nullopt;
    return Json::toQString(value.get_string());
}

// The name is read while a layout is being built, so one stored later shows only when the next
// layout is made.
QString footerText()
{
    return QStringLiteral("© 2026 ") +
           storedText(QStringLiteral("organizationName")).value_or(QStringLiteral("Halvorn Inc"));
}

// Everything on the sign-in screen is made in the parent it stays in: a
// widget that moves after it was styled is styled again with all it holds.

QLabel *text(QWidget *parent, const QString &content, int size, const QColor &color, int weight = QFont::Normal,
             const QString &family = {})
{
    auto *label = new WrappingLabel(content, parent);
    QFont font = family.isEmpty() ? label->font() : AppTheme::font(family);
    // Pixels rather than points, to keep the text in proportion to the layouts' margins, which are
    // in pixels too.
    font.setPixelSize(size);
    font.setWeight(QFont::Weight(weight));
    label->setFont(font);
    label->setWordWrap(true);
    // QLabel takes its text colour from the palette's WindowText, so the colour needs no style
    // sheet.
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, color);
    label->setPalette(palette);
    return label;
}

QLabel *footer(QWidget *parent, const QString &content, const QColor &color, Qt::Alignment alignment)
{
    QLabel *label = text(parent, content, 13, color);
    label->setObjectName(QStringLiteral("loginFooter"));
    label->setAlignment(alignment);
    return label;
}

// The opacity of a widget fading in. The fade keeps to the clock from the
// moment the screen is made: Qt starts an animation's timer only once the
// event loop has gone round twice, after the screen's first paint, so that
// paint brings the fade up to the clock instead of drawing nothing.
class FadeInEffect : public QGraphicsOpacityEffect {
public:
    // The clock starts and the opacity drops to 0 here, before the animation is started, so the
    // widget cannot show at full strength first and draw() counts from the making of the screen.
    FadeInEffect(QWidget *widget, int milliseconds) : QGraphicsOpacityEffect(widget)
    {
        _clock.start();
        setOpacity(0);
        // The animation belongs to the widget, not to this effect: its finished signal removes the
        // effect, and as a child of the effect it would be destroyed while still emitting.
        _animation = new QPropertyAnimation(this, "opacity", widget);
        _animation->setDuration(milliseconds);
        _animation->setStartValue(0.0);
        _animation->setEndValue(1.0);
        _animation->setEasingCurve(QEasingCurve::OutCubic);
    }

    QPropertyAnimation *animation() const { return _animation; }

protected:
    // Only a running animation still at time 0 is moved on; after that it keeps its own time. In a
    // fade of 800 ms, a first paint after 120 ms jumps to 120, and one after 950 ms is held at
    // 799.
    void draw(QPainter *painter) override
    {
        // Short of the end: the finished fade takes this effect away, which
        // must not happen while it draws.
        if (_animation && _animation->state() == QAbstractAnimation::Running && _animation->currentTime() == 0)
            _animation->setCurrentTime(int(std::min<qint64>(_clock.elapsed(), _animation->duration() - 1)));
        QGraphicsOpacityEffect::draw(painter);
    }

private:
    QElapsedTimer _clock;
    // Becomes null when the animation stops and deletes itself, hence the check in draw().
    QPointer<QPropertyAnimation> _animation;
};

// The widget fades in when the screen opens; the effect goes once it is done.
QWidget *fadingIn(QWidget *widget, int milliseconds)
{
    auto *effect = new FadeInEffect(widget, milliseconds);
    // A widget holds one graphics effect at a time, and setting a new one deletes the old. A
    // widget passed here must therefore not carry an effect of its own.
    widget->setGraphicsEffect(effect);
    QPropertyAnimation *animation = effect->animation();
    // Setting null deletes the FadeInEffect, and the widget is painted directly from then on. With
    // the widget as context, the handler goes when a layout is deleted in the middle of its fade.
    QObject::connect(animation, &QPropertyAnimation::finished, widget,
                     [widget] { widget->setGraphicsEffect(nullptr); });
    animation->start(QAbstractAnimation::DeleteWhenStopped);
    return widget;
}

// The form on a white card.
QWidget *formCard(QWidget *parent, const LoginLayoutInputs &inputs, bool compact)
{
    // The wrapper is there to carry the fade, because the card's one effect is already taken by
    // its shadow.
    auto *wrapper = new QWidget(parent);
    auto *outer = new QVBoxLayout(wrapper);
    // Leaves room around the card for the shadow, with more below since the shadow is shifted 6
    // pixels down.
    outer->setContentsMargins(8, 8, 8, 16);
    auto *card = new QFrame(wrapper);
    card->setObjectName(QStringLiteral("loginCard"));
    // The selector names the card, so the white background and the round corners are not passed on
    // to the fields inside it.
    card->setStyleSheet(QStringLiteral("#loginCard { background: white; border-radius: 16px; }"));
    auto *shadow = new QGraphicsDropShadowEffect(card);
    shadow->setColor(QColor(0, 0, 0, 30));
    shadow->setBlurRadius(24);
    shadow->setOffset(0, 6);
    card->setGraphicsEffect(shadow);
    auto *inside = new QVBoxLayout(card);
    inside->setContentsMargins(compact ? 20 : 28, compact ? 20 : 28, compact ? 20 : 28, compact ? 20 : 28);
    inside->addWidget(new LoginForm(compact, inputs.userName, inputs.password, inputs.cubit, card));
    outer->addWidget(card);
    return fadingIn(wrapper, 1000);
}

// A vertical scroll over the content on a plain background. The area paints
// the background itself: a style sheet on it would be matched against every
// widget of the form inside.
class PlainScrollArea : public QScrollArea {
public:
    PlainScrollArea(const QColor &background, QWidget *parent) : QScrollArea(parent), _background(background) {}

protected:
    // The area's own rectangle, behind its scroll bars.
    bool event(QEvent *event) override
    {
        // In a scroll area paintEvent receives the viewport's paints, so the area's own paint has
        // to be caught here. The fill comes before the base class so that whatever that draws
        // stays on top.
        if (event->type() == QEvent::Paint)
            QPainter(this).fillRect(rect(), _background);
        return QScrollArea::event(event);
    }

    // The viewport's, behind the content.
    void paintEvent(QPaintEvent *) override { QPainter(viewport()).fillRect(viewport()->rect(), _background); }

private:
    QColor _background;
};

// A vertical scroll in the parent, with its content widget still empty.
struct Scrolled {
    QScrollArea *area;
    QWidget *content;
};

Scrolled scrolling(const QColor &background, QWidget *parent)
{
    auto *area = new PlainScrollArea(background, parent);
    area->setObjectName(QStringLiteral("loginScroll"));
    // The content follows the viewport's width, so labels wrap instead of running off sideways,
    // where no scroll bar is offered. It also grows to the viewport's height, which gives the
    // layouts' stretches space to share.
    area->setWidgetResizable(true);
    area->setFrameShape(QFrame::NoFrame);
    area->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto *content = new QWidget;
    content->setObjectName(QStringLiteral("loginScrollContent"));
    area->setWidget(content);
    // Neither counts as opaque, so what lies beneath is painted too while the
    // area fades in.
    area->viewport()->setAutoFillBackground(false);
    // Must stay after setWidget, which turns this property on for the widget it is given.
    content->setAutoFillBackground(false);
    return {area, content};
}

void fillWith(QWidget *widget, QWidget *content)
{
    auto *layout = new QVBoxLayout(widget);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(content);
}

} // namespace

// Takes one of two paths: a stored, non-empty logo gets a box of fixed height with a spinner until
// the picture arrives, otherwise the organisation's name is shown as text. isDesktop wins over
// isTablet, and it also switches to white, as the desktop logo stands on the main colour.
LogoSection::LogoSection(bool isTablet, bool isDesktop, const QString &storageBase, QWidget *parent)
    : QWidget(parent), _isDesktop(isDesktop)
{
    setObjectName(QStringLiteral("logoSection"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    const std::optional<QString> logo = storedText(QStringLiteral("organizationLogo"));
    if (logo && !logo->isEmpty()) {
        const int height = isDesktop ? 140 : isTablet ? 120 : 100;
        _image = new PlainLabel(this);
        _image->setObjectName(QStringLiteral("organizationLogo"));
        _image->setAlignment(Qt::AlignCenter);
        // The height is fixed before the download, so the form below does not jump when the
        // picture replaces the spinner.
        _image->setFixedHeight(height);
        auto *spinner = new ProgressCircle(32, 3, {}, _image);
        auto *inside = new QHBoxLayout(_image);
        inside->addWidget(spinner, 0, Qt::AlignCenter);
        column->addWidget(_image);
        // The coroutine uses _image, so the label must exist before this call. The base already
        // ends in a slash, so the stored path is added without one.
        _loadLogo(storageBase + *logo, height);
        return;
    }
    const QString name = storedText(QStringLiteral("organizationName")).value_or(QStringLiteral("Welcome"));
    QLabel *label =
        text(this, name, isDesktop ? 34 : 28, isDesktop ? QColor(Qt::white) : ColorManager::mainColor, QFont::Bold);
    label->setObjectName(QStringLiteral("organizationTitle"));
    label->setAlignment(Qt::AlignCenter);
    column->addWidget(label);
}

// Fetches the picture and puts it in _image, or a building icon if that fails. The constructor
// does not wait for it, so the page can be used while the logo is loading.
QCoro::Task<> LogoSection::_loadLogo(QString address, int height)
{
    // A resize can delete the whole layout during the request, so no member may be touched after
    // the wait until this pointer has been checked.
    const QPointer<LogoSection> self(this);
    const QUrl url(address);
    const HttpHeaders noHeaders;
    const ApiResponse response = co_await ApiClient::get(url, noHeaders);
    if (!self)
        co_return;
    // The spinner is not kept in a member, so it is looked up as a child of the label. It goes
    // before the outcome is known, whichever way the request ends.
    for (QWidget *spinner : _image->findChildren<ProgressCircle *>())
        spinner->deleteLater();
    // A failed request and a body that is no readable image both end at the icon below. A good
    // picture keeps its proportions: 400 by 200 at a height of 100 becomes 200 by 100.
    QPixmap picture;
    if (response.isSuccess() && picture.loadFromData(response.body)) {
        _image->setPixmap(picture.scaledToHeight(height, Qt::SmoothTransformation));
        co_return;
    }
    _image->setPixmap(
        MaterialIcon::pixmap(MaterialIcon::business, 64, _isDesktop ? QColor(Qt::white) : ColorManager::mainColor));
}

FeatureItem::FeatureItem(MaterialIcon::Glyph icon, const QString &label, const QColor &color, QWidget *parent)
    : QWidget(parent)
{
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 4, 0, 4);
    row->setSpacing(12);
    row->addWidget(MaterialIcon::label(icon, 24, color, this));
    // The stretch gives the text the width left beside the icon, and it wraps within that.
    row->addWidget(text(this, label, 16, color, QFont::Medium), 1);
}

FeatureList::FeatureList(const QColor &color, QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("featureList"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    column->addWidget(new FeatureItem(MaterialIcon::security, QStringLiteral("Secure & Encrypted"), color, this));
    column->addWidget(new FeatureItem(MaterialIcon::devices, QStringLiteral("Access Anywhere"), color, this));
    column->addWidget(new FeatureItem(MaterialIcon::supportAgent, QStringLiteral("24/7 Support"), color, this));
}

// One column in a scroll area. The stretches at both ends centre it when there is height to spare
// and shrink to nothing when there is not, after which the page scrolls.
MobileLoginLayout::MobileLoginLayout(const LoginLayoutInputs &inputs, QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("mobileLoginLayout"));
    const Scrolled scrolled = scrolling(Qt::white, this);
    fillWith(this, scrolled.area);
    QWidget *content = scrolled.content;
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(20, 32, 20, 24);
    column->setSpacing(20);
    column->addStretch();
    column->addWidget(fadingIn(new LogoSection(false, false, inputs.storageBase, content), 800));
    column->addWidget(formCard(content, inputs, true));
    column->addWidget(footer(content, footerText(), QColor(0x75, 0x75, 0x75), Qt::AlignCenter));
    column->addStretch();
}

// Logo on top, then two equal halves with the welcome text and the form card, then the footer. The
// card brings its own fade from formCard, so only the logo and the welcome side are wrapped in
// fadingIn here.
TabletLoginLayout::TabletLoginLayout(const LoginLayoutInputs &inputs, QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("tabletLoginLayout"));
    const Scrolled scrolled = scrolling(Qt::white, this);
    fillWith(this, scrolled.area);
    QWidget *content = scrolled.content;
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(32, 40, 32, 24);
    column->setSpacing(28);
    column->addStretch();
    column->addWidget(fadingIn(new LogoSection(true, false, inputs.storageBase, content), 800));

    auto *row = new QWidget(content);
    // Keeps the two halves from spreading further on windows near the desktop limit.
    row->setMaximumWidth(800);
    auto *halves = new QHBoxLayout(row);
    halves->setSpacing(32);
    auto *welcomeSide = new QWidget(row);
    auto *welcome = new QVBoxLayout(welcomeSide);
    welcome->setSpacing(16);
    QLabel *heading =
        text(welcomeSide, QStringLiteral("Welcome Back"), 32, ColorManager::mainColorDark, QFont::Normal, serif);
    heading->setObjectName(QStringLiteral("loginHeading"));
    welcome->addWidget(heading);
    welcome->addWidget(text(welcomeSide,
                            QStringLiteral("Sign in to access your account and continue your work seamlessly "
                                           "across all your devices."),
                            15, QColor(0x61, 0x61, 0x61)));
    welcome->addWidget(new FeatureList(ColorManager::mainColor, welcomeSide));
    // Takes up the spare height, so the welcome text stays level with the top of the card.
    welcome->addStretch();
    halves->addWidget(fadingIn(welcomeSide, 900), 1);
    halves->addWidget(formCard(row, inputs, false), 1);
    column->addWidget(row, 0, Qt::AlignHCenter);

    column->addWidget(footer(content, footerText(), QColor(0x75, 0x75, 0x75), Qt::AlignCenter));
    column->addStretch();
}

// Two halves of equal width that scroll separately: the welcome on the main colour, the form on
// white. The form stands directly on the page here, without the card of the other layouts.
DesktopLoginLayout::DesktopLoginLayout(const LoginLayoutInputs &inputs, QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("desktopLoginLayout"));
    const std::optional<QString> organization = storedText(QStringLiteral("organizationName"));
    auto *halves = new QHBoxLayout(this);
    halves->setContentsMargins(0, 0, 0, 0);
    halves->setSpacing(0);

    const Scrolled leftSide = scrolling(ColorManager::mainColor, this);
    QWidget *welcome = leftSide.content;
    auto *left = new QVBoxLayout(welcome);
    left->setContentsMargins(64, 56, 64, 32);
    left->setSpacing(24);
    left->addWidget(new LogoSection(false, true, inputs.storageBase, welcome));
    left->addStretch();
    QLabel *heading =
        text(welcome, QStringLiteral("Welcome to\n") + organization.value_or(QStringLiteral("Our Platform")), 44,
             Qt::white, QFont::Normal, serif);
    heading->setObjectName(QStringLiteral("loginHeading"));
    left->addWidget(heading);
    left->addWidget(text(welcome,
                         QStringLiteral("Sign in to access your personalized dashboard, manage your account, and "
                                        "collaborate with your team from anywhere."),
                         17, QColor(255, 255, 255, 220)));
    left->addWidget(new FeatureList(Qt::white, welcome));
    left->addStretch();
    left->addWidget(footer(welcome, footerText() + QStringLiteral(". All rights reserved."), QColor(255, 255, 255, 190),
                           Qt::AlignLeading));

    const Scrolled rightSide = scrolling(Qt::white, this);
    auto *centred = new QHBoxLayout(rightSide.content);
    centred->setContentsMargins(0, 0, 0, 0);
    auto *form = new QWidget(rightSide.content);
    // The layout gives the form the full width up to this limit and centres it in whatever is left
    // over.
    form->setMaximumWidth(500);
    centred->addWidget(form);
    auto *right = new QVBoxLayout(form);
    right->setContentsMargins(48, 48, 48, 48);
    right->setSpacing(12);
    right->addStretch();
    right->addWidget(text(form, QStringLiteral("Sign In"), 36, ColorManager::mainColorDark, QFont::Normal, serif));
    right->addWidget(
        text(form, QStringLiteral("Enter your credentials to access your account"), 15, QColor(0x61, 0x61, 0x61)));
    right->addSpacing(16);
    right->addWidget(new LoginForm(false, inputs.userName, inputs.password, inputs.cubit, form));
    right->addStretch();

    // The fade is put on the whole scroll area, so each half appears together with its background.
    halves->addWidget(fadingIn(leftSide.area, 800), 1);
    halves->addWidget(fadingIn(rightSide.area, 1000), 1);
}

// Makes no layout yet, as the width is not known; the first resize event does that.
ResponsiveLayout::ResponsiveLayout(LoginLayoutInputs inputs, QWidget *parent)
    : QWidget(parent), _inputs(std::move(inputs))
{
    setObjectName(QStringLiteral("responsiveLayout"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
}

// Both limits belong to the wider kind: 1200 is Desktop and 1199 Tablet, 600 is Tablet and 599
// Mobile.
ResponsiveLayout::Kind ResponsiveLayout::kindFor(int width)
{
    if (width >= 1200)
        return Kind::Desktop;
    if (width >= 600)
        return Kind::Tablet;
    return Kind::Mobile;
}

// Searches the current layout, so the pointer is good only until the next change of kind. Null
// while no layout has been made.
LoginForm *ResponsiveLayout::form() const
{
    return _current ? _current->findChild<LoginForm *>() : nullptr;
}

void ResponsiveLayout::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    const Kind kind = kindFor(event->size().width());
    // _kind starts as Mobile, so comparing kinds alone would build nothing when the first width
    // is, say, 400. The test of _current makes the first resize build in any case.
    if (_current && kind == _kind)
        return;
    _kind = kind;
    if (_current) {
        // The old layout is deleted before the new one is made, so two forms never share the
        // controllers and form() cannot find the old one.
        layout()->removeWidget(_current);
        delete _current.data();
    }
    // Made in place, so nothing in it is styled again by a move.
    switch (kind) {
    case Kind::Desktop: _current = new DesktopLoginLayout(_inputs, this); break;
    case Kind::Tablet: _current = new TabletLoginLayout(_inputs, this); break;
    case Kind::Mobile: _current = new MobileLoginLayout(_inputs, this); break;
    }
    layout()->addWidget(_current);
}
