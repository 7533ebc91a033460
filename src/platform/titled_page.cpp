/*
 * Builds a page from an app bar of fixed height above a body that takes the remaining space. The
 * bar's row holds the back button, the title, the actions and a spacer that offsets the back
 * button's width; addAction shrinks the spacer as buttons are added. Each time the page is shown,
 * the navigator's routes decide whether the back button is visible.
 */
#include "platform/titled_page.h"

#include "platform/material_icon.h"
#include "platform/navigator.h"
#include "platform/start_edge.h"
#include "shared/utilities/app_theme.h"
#include "widgets/text/plain_label.h"

#include <QHBoxLayout>

TitledPage::TitledPage(const QString &title, QWidget *parent) : QWidget(parent)
{
    setAutoFillBackground(true);
    const AppBarTheme &theme = AppTheme::appBarTheme();
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto *bar = new QWidget(this);
    _bar = bar;
    bar->setProperty("themeRole", "appBar");
    bar->setAttribute(Qt::WA_StyledBackground);
    bar->setFixedHeight(64);
    auto *row = new QHBoxLayout(bar);
    setStartEndMargins(row, 8, 0, 16, 0);
    _back = new QToolButton(bar);
    _back->setObjectName(QStringLiteral("back"));
    _back->setIconSize(QSize(theme.iconSize, theme.iconSize));
    _back->setAutoRaise(true);
    // Stays hidden until showEvent finds a route below this page.
    _back->hide();
    keepBackArrow(_back, MaterialIcon::pixmap(MaterialIcon::arrowBack, theme.iconSize, theme.iconColor));
    connect(_back, &QToolButton::clicked, this, [this] {
        // Looked up at the click, since the page may join a navigator only after it is built.
        // Without one the click does nothing.
        if (Navigator *navigator = Navigator::of(this))
            navigator->close(this);
    });
    row->addWidget(_back);
    _title = new PlainLabel(title, bar);
    _title->setProperty("themeRole", "appBarTitle");
    _title->setAlignment(Qt::AlignCenter);
    row->addWidget(_title, 1);
    _actions = new QHBoxLayout;
    _actions->setSpacing(0);
    row->addLayout(_actions);
    // Keeps the title centred against the back button's place.
    _balance = new QSpacerItem(_back->sizeHint().width(), 0, QSizePolicy::Fixed, QSizePolicy::Minimum);
    row->addItem(_balance);
    column->addWidget(bar);

    auto *content = new QWidget(this);
    _body = new QVBoxLayout(content);
    _body->setContentsMargins(24, 24, 24, 24);
    column->addWidget(content, 1);
}

void TitledPage::setAppBar(QWidget *bar)
{
    // Hidden rather than deleted: the back button, title and actions live in it, and showEvent and
    // addAction still use them.
    _bar->hide();
    static_cast<QVBoxLayout *>(layout())->insertWidget(0, bar);
}

void TitledPage::setTitleIcon(const QPixmap &icon)
{
    auto *row = static_cast<QHBoxLayout *>(_bar->layout());
    // Read before the title leaves the row, so the new unit can take its exact place.
    const int at = row->indexOf(_title);
    auto *unit = new QWidget(_bar);
    auto *line = new QHBoxLayout(unit);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(8);
    // This stretch and the equal one after the title hold icon and title together in the middle.
    line->addStretch();
    auto *picture = new PlainLabel(unit);
    picture->setObjectName(QStringLiteral("titleIcon"));
    picture->setPixmap(icon);
    line->addWidget(picture);
    row->removeWidget(_title);
    _title->setParent(unit);
    line->addWidget(_title);
    line->addStretch();
    row->insertWidget(at, unit, 1);
}

QToolButton *TitledPage::addAction(MaterialIcon::Glyph glyph, const QString &name)
{
    const AppBarTheme &theme = AppTheme::appBarTheme();
    auto *button = new QToolButton(_bar);
    button->setObjectName(name);
    button->setAccessibleName(name);
    button->setIconSize(QSize(theme.iconSize, theme.iconSize));
    button->setIcon(MaterialIcon::icon(glyph, theme.iconSize, theme.iconColor));
    button->setAutoRaise(true);
    _actions->addWidget(button);
    int width = 0;
    for (int i = 0; i < _actions->count(); ++i)
        width += _actions->itemAt(i)->sizeHint().width();
    // With a back button 40 wide, an action 30 wide leaves a spacer of 10; a second one would make
    // it -20, so it stops at 0.
    _balance->changeSize(qMax(0, _back->sizeHint().width() - width), 0, QSizePolicy::Fixed, QSizePolicy::Minimum);
    // A spacer resized inside a layout takes effect only once the layout is invalidated.
    _bar->layout()->invalidate();
    return button;
}

void TitledPage::showEvent(QShowEvent *event)
{
    // Back leads somewhere only when another route lies below this page.
    const Navigator *navigator = Navigator::of(this);
    const QList<QWidget *> routes = navigator ? navigator->routes() : QList<QWidget *>();
    // Without a navigator the list is empty, so contains() is false and constFirst() is not
    // reached, which an empty list does not allow.
    _back->setVisible(routes.contains(this) && routes.constFirst() != this);
    QWidget::showEvent(event);
}
