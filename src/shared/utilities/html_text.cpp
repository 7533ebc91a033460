/*
 * Turns stored HTML into plain text and plain text into HTML. Towards text, Gumbo parses the input
 * as UTF-8, bodyOf finds the body element under the root, and a walk of its subtree gathers the
 * text nodes. Towards HTML, the characters that would read as markup are escaped inside one
 * paragraph, so "a < b" is stored with &lt; and comes back as "a < b".
 */
#include "shared/utilities/html_text.h"

#include <gumbo.h>

#include <memory>
#include <vector>

namespace HtmlText {

namespace {

const GumboNode *bodyOf(const GumboOutput *output)
{
    const GumboNode *root = output->root;
    if (!root || root->type != GUMBO_NODE_ELEMENT)
        return nullptr;
    const GumboVector &children = root->v.element.children;
    for (unsigned i = 0; i < children.length; ++i) {
        const auto *child = static_cast<const GumboNode *>(children.data[i]);
        if (child->type == GUMBO_NODE_ELEMENT && child->v.element.tag == GUMBO_TAG_BODY)
            return child;
    }
    return nullptr;
}

} // namespace

QString _removeHtmlTags(const QString &html)
{
    // Must outlive the parse output, whose nodes keep pointers into this buffer; being declared
    // first, it is destroyed last.
    const QByteArray utf8 = html.toUtf8();
    const auto destroy = [](GumboOutput *output) { gumbo_destroy_output(&kGumboDefaultOptions, output); };
    const std::unique_ptr<GumboOutput, decltype(destroy)> output(
        gumbo_parse_with_options(&kGumboDefaultOptions, utf8.constData(), size_t(utf8.size())), destroy);
    const GumboNode *body = output ? bodyOf(output.get()) : nullptr;
    if (!body)
        return {};
    QByteArray text;
    // Depth first without recursion: a deeply nested page must not exhaust the stack.
    std::vector<const GumboNode *> pending{body};
    while (!pending.empty()) {
        const GumboNode *node = pending.back();
        pending.pop_back();
        switch (node->type) {
        case GUMBO_NODE_TEXT:
        case GUMBO_NODE_CDATA:
        case GUMBO_NODE_WHITESPACE: text.append(node->v.text.text); break;
        case GUMBO_NODE_ELEMENT:
        case GUMBO_NODE_TEMPLATE: {
            const GumboVector &children = node->v.element.children;
            // Pushed last to first because the stack pops from the back: with children A and B, A
            // and its whole subtree are taken before B, which keeps document order.
            for (unsigned i = children.length; i > 0; --i)
                pending.push_back(static_cast<const GumboNode *>(children.data[i - 1]));
            break;
        }
        case GUMBO_NODE_DOCUMENT:
        case GUMBO_NODE_COMMENT: break;
        }
    }
    return QString::fromUtf8(text);
}

QString _convertToHtml(const QString &text)
{
    QString escaped;
    escaped.reserve(text.size());
    for (const QChar c : text) {
        // One pass over the source, so the "&" of an entity just written is never escaped again.
        if (c == u'&')
            escaped += QStringLiteral("&amp;");
        else if (c == u'<')
            escaped += QStringLiteral("&lt;");
        else if (c == u'>')
            escaped += QStringLiteral("&gt;");
        else
            escaped += c;
    }
    return QStringLiteral("<p>") + escaped + QStringLiteral("</p>");
}

} // namespace HtmlText
