#pragma once

#include <QString>

// Ticket and service descriptions are stored as HTML and edited as plain text.
namespace HtmlText {

// The text of the document's body: every text node under it in document
// order, joined with nothing between them (entities decoded, tags and
// comments dropped, no breaks for paragraphs or <br>). Empty without any.
QString _removeHtmlTags(const QString &html);

// The text as one paragraph: "<p>", the text with "&", "<" and ">" escaped,
// "</p>". Line breaks stay as typed.
QString _convertToHtml(const QString &text);

} // namespace HtmlText
