/*
 * Shows a fixed page with a picture beside a title and a text below that scrolls sideways. The
 * constructor lays out the widgets and calls _build to fill them; the first show that finds an
 * AppCubit connects its state changes to _build, which then sets the same contents again.
 */
#include "modules/billing/billing_screen.h"

#include "modules/AppCubit/app_cubit.h"
#include "shared/network/color_manager.h"
#include "widgets/text/plain_label.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPixmap>
#include <QScrollArea>
#include <QVBoxLayout>

BillingScreen::BillingScreen(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("BillingScreen"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(10, 20, 10, 20);
    column->setSpacing(0);

    auto *row = new QHBoxLayout;
    row->setSpacing(0);
    _picture = new PlainLabel(this);
    _picture->setObjectName(QStringLiteral("picture"));
    _picture->setAlignment(Qt::AlignCenter);
    row->addWidget(_picture, 1);
    _title = new PlainLabel(this);
    _title->setObjectName(QStringLiteral("title"));
    _title->setAlignment(Qt::AlignCenter);
    QFont font = _title->font();
    font.setPixelSize(18);
    font.setBold(true);
    _title->setFont(font);
    // White text on a ground of the main colour, so that it can be read.
    _title->setStyleSheet(QStringLiteral("color: #FFFFFF; background: %1; border-radius: 12px; padding: 12px 20px;")
                              .arg(ColorManager::mainColor.name()));
    row->addWidget(_title, 1, Qt::AlignCenter);
    column->addLayout(row);

    auto *scroll = new QScrollArea(this);
    scroll->setObjectName(QStringLiteral("sideways"));
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // The label keeps its own size instead of being fitted to the view, which is what lets a long
    // line scroll sideways.
    scroll->setWidgetResizable(false);
    // Created without a parent because setWidget hands its ownership to the scroll area.
    _text = new QLabel;
    _text->setObjectName(QStringLiteral("text"));
    scroll->setWidget(_text);
    column->addWidget(scroll, 1);
    _build();
}

void BillingScreen::showEvent(QShowEvent *event)
{
    // Looked up on show, when the screen normally sits under its provider. A found holder is kept,
    // so repeated shows do not connect twice; otherwise the next show tries again.
    if (!_account) {
        _account = AppCubit::get(this);
        if (_account)
            connect(_account, &AppCubit::stateChanged, this, &BillingScreen::_build);
    }
    QWidget::showEvent(event);
}

void BillingScreen::_build()
{
    _picture->setPixmap(QPixmap(QStringLiteral(":/assets/images/care1.png")));
    _title->setText(QStringLiteral("Care at home"));
    _text->setText(QStringLiteral("tabe?"));
    // Needed after each text change, since the scroll area does not resize the label.
    _text->adjustSize();
}
