/*
 * Builds a rounded, shadowed card from the widgets it is given, and two helpers that place such a
 * card. centered() lays one in the middle of a plain page, while openProcessingDialog() opens one
 * as a dialog route and returns it, so the caller can close it later.
 */
#include "platform/alert_dialog.h"

#include "platform/navigator.h"
#include "platform/progress_circle.h"
#include "shared/utilities/app_theme.h"
#include "widgets/text/plain_label.h"

#include <QGraphicsDropShadowEffect>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

AlertDialog::AlertDialog(QWidget *title, QWidget *content, const QList<QWidget *> &actions, Style style,
                         QWidget *parent)
    : QWidget(parent), _style(style)
{
    if (!_style.background.isValid())
        _style.background = AppTheme::lightTheme().colorScheme.surface;
    // The widget's own rectangle stays unpainted, so what lies behind shows at the corners that
    // paintEvent rounds off.
    setAttribute(Qt::WA_TranslucentBackground);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(24, 24, 24, 24);
    column->setSpacing(0);
    if (title) {
        column->addWidget(title);
        // The gap under the title is added only when something follows. A title with actions but
        // no content gets 16 + 24 = 40 pixels between them.
        if (content || !actions.isEmpty())
            column->addSpacing(16);
    }
    if (content)
        column->addWidget(content, 1);
    if (!actions.isEmpty()) {
        column->addSpacing(24);
        auto *row = new QHBoxLayout;
        row->setSpacing(_style.actionSpacing);
        // The stretch takes the spare width and pushes the actions to the end of the row.
        row->addStretch();
        for (QWidget *action : actions)
            row->addWidget(action);
        column->addLayout(row);
    }

    auto *shadow = new QGraphicsDropShadowEffect(this);
    shadow->setBlurRadius(24);
    shadow->setOffset(0, 6);
    shadow->setColor(QColor(0, 0, 0, 60));
    setGraphicsEffect(shadow);
}

void AlertDialog::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath shape;
    shape.addRoundedRect(QRectF(rect()), _style.radius, _style.radius);
    painter.fillPath(shape, _style.background);
}

void AlertDialog::mousePressEvent(QMouseEvent *event)
{
    // A press on the card is the card's, never the barrier's.
    event->accept();
}

QWidget *centered(QWidget *dialog, QWidget *parent)
{
    auto *page = new QWidget(parent);
    auto *grid = new QGridLayout(page);
    grid->setContentsMargins(40, 24, 40, 24);
    // The alignment keeps the dialog at its preferred size; without it the grid would stretch the
    // card over the whole cell. The layout also makes the page the dialog's parent.
    grid->addWidget(dialog, 0, 0, Qt::AlignCenter);
    return page;
}

QWidget *openProcessingDialog(Navigator *navigator, const QString &text)
{
    auto *content = new QWidget;
    auto *row = new QHBoxLayout(content);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(20);
    row->addWidget(new ProgressCircle);
    row->addWidget(new PlainLabel(text), 1);
    auto *dialog = new AlertDialog(nullptr, content, {}, {});
    dialog->setObjectName(QStringLiteral("processingDialog"));
    RouteOptions options;
    options.kind = RouteKind::Dialog;
    options.dismissible = false;
    navigator->open(dialog, options);
    return dialog;
}
