/*
 * Hands two fixed names to the plain page it builds on.
 */
#include "modules/quotes/quotes_screens.h"

QuoteViewScreen::QuoteViewScreen(QWidget *parent)
    : PlainScreen(QStringLiteral("Quotes"), QStringLiteral("QuoteViewScreen"), parent)
{
}
