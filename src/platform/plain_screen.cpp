/*
 * Fills the body of a titled page with one centred note that names the given class; its stretch
 * lets it take the free room.
 */
#include "platform/plain_screen.h"

#include <QLabel>

PlainScreen::PlainScreen(const QString &title, const QString &className, QWidget *parent) : TitledPage(title, parent)
{
    auto *note = new QLabel(QStringLiteral("%1 is not available in this version yet.").arg(className), this);
    note->setObjectName(QStringLiteral("notBuilt"));
    note->setAlignment(Qt::AlignCenter);
    body()->addWidget(note, 1);
}
