/*
 * Cuts a text into plain and link pieces and shows them in a label that stays a cheap plain one
 * until it is needed. The constructor makes the pieces once, and the starting look, the rich text
 * and links() are all derived from them. event() calls _activate() ahead of the base class on the
 * first enter, focus or press, and _active keeps that from happening twice. A pressed link comes
 * back through openLink(), which asks the filter and then the launcher.
 */
#include "widgets/text/selectable_link_text.h"

#include "platform/url_launcher.h"

#include <QEvent>
#include <QRegularExpression>

namespace {

// One alternative per kind; web first, so an address with "@" in its path stays one link.
const QRegularExpression &linkPattern()
{
    static const QRegularExpression pattern(
        QStringLiteral(R"((?<web>(?:https?://|www\.)[^\s<>"']+))"
                       R"(|(?<email>(?:mailto:)?[A-Za-z0-9._%+\-]+@[A-Za-z0-9\-]+(?:\.[A-Za-z0-9\-]+)*\.[A-Za-z]{2,}))"
                       R"(|(?<tel>tel:\+?[0-9()\-.]*[0-9]))"),
        QRegularExpression::CaseInsensitiveOption);
    return pattern;
}

// Punctuation that ends a sentence rather than the address.
QString withoutTrailingPunctuation(const QString &address)
{
    // A web match ending in "x)." loses both marks and ends in "x"; a match made of nothing else
    // would come out empty.
    qsizetype end = address.size();
    while (end > 0 && QStringLiteral(".,;:!?)]}").contains(address[end - 1]))
        --end;
    return address.left(end);
}

QUrl addressOf(const QString &kind, const QString &text)
{
    if (kind == QLatin1String("email"))
        return QUrl(text.startsWith(QLatin1String("mailto:"), Qt::CaseInsensitive) ? text
                                                                                   : QStringLiteral("mailto:") + text);
    if (kind == QLatin1String("web"))
        return QUrl(text.startsWith(QLatin1String("www."), Qt::CaseInsensitive) ? QStringLiteral("https://") + text
                                                                                : text,
                    QUrl::TolerantMode);
    return QUrl(text);
}

// Skips empty runs and joins neighbouring plain ones, so a list with a link and a size of 1 is
// exactly that link. The constructor relies on this.
void appendText(QList<SelectableLinkText::Piece> &pieces, const QString &text)
{
    if (text.isEmpty())
        return;
    if (!pieces.isEmpty() && pieces.last().url.isEmpty())
        pieces.last().text += text;
    else
        pieces.append({text, QUrl()});
}

} // namespace

QList<SelectableLinkText::Piece> SelectableLinkText::pieces(const QString &text, Kinds kinds)
{
    QList<Piece> pieces;
    // Where the text not yet put into a piece begins.
    qsizetype done = 0;
    QRegularExpressionMatchIterator matches = linkPattern().globalMatch(text);
    while (matches.hasNext()) {
        const QRegularExpressionMatch match = matches.next();
        QString kind;
        Kind flag = Web;
        for (const auto &[name, value] : {std::pair{"web", Web}, std::pair{"email", Email}, std::pair{"tel", Tel}}) {
            if (match.hasCaptured(QLatin1String(name))) {
                kind = QLatin1String(name);
                flag = value;
            }
        }
        // A skipped match leaves `done` alone, so its characters fall into the next plain run.
        if (!kinds.testFlag(flag))
            continue;
        const QString address =
            kind == QLatin1String("web") ? withoutTrailingPunctuation(match.captured()) : match.captured();
        const QUrl url = addressOf(kind, address);
        if (!url.isValid())
            continue;
        appendText(pieces, text.mid(done, match.capturedStart() - done));
        pieces.append({address, url});
        // Counts the trimmed address, not the whole match: a match at 4 of length 12 that lost a
        // full stop gives 4 + 11 = 15, and the stop at 15 opens the next plain run.
        done = match.capturedStart() + address.size();
    }
    appendText(pieces, text.mid(done));
    return pieces;
}

SelectableLinkText::SelectableLinkText(const QString &text, Kinds kinds, LinkFilter filter, QWidget *parent)
    : QLabel(parent), _text(text), _pieces(pieces(text, kinds)), _filter(std::move(filter))
{
    setObjectName(QStringLiteral("selectableLinkText"));
    setWordWrap(true);
    setTextFormat(Qt::PlainText);
    setText(_text);
    const qsizetype links =
        std::count_if(_pieces.cbegin(), _pieces.cend(), [](const Piece &piece) { return !piece.url.isEmpty(); });
    if (links == 0)
        return;
    if (_pieces.size() > 1) {
        _activate();
        return;
    }
    // The one link, drawn as the rich text will draw it.
    _linkLook = true;
    QPalette look = palette();
    look.setColor(QPalette::WindowText, look.color(QPalette::Link));
    setPalette(look);
    _underline(true);
}

void SelectableLinkText::_underline(bool on)
{
    // setFont() raises a FontChange that leads back here through event(); this return ends that
    // loop.
    if (font().underline() == on)
        return;
    QFont changed = font();
    changed.setUnderline(on);
    setFont(changed);
}

bool SelectableLinkText::event(QEvent *event)
{
    // A press goes on to the label once its text can take it.
    if (!_active && (event->type() == QEvent::Enter || event->type() == QEvent::FocusIn ||
                     event->type() == QEvent::MouseButtonPress))
        _activate();
    // A font given later keeps the link's underline.
    if (event->type() == QEvent::FontChange && _linkLook)
        _underline(true);
    return QLabel::event(event);
}

void SelectableLinkText::_activate()
{
    _active = true;
    const bool hasLink =
        std::any_of(_pieces.cbegin(), _pieces.cend(), [](const Piece &piece) { return !piece.url.isEmpty(); });
    if (!hasLink) {
        setTextInteractionFlags(Qt::TextSelectableByMouse);
        return;
    }
    if (_linkLook) {
        // Cleared before the underline goes, or the FontChange from _underline(false) would make
        // event() put it back.
        _linkLook = false;
        setPalette(QPalette());
        _underline(false);
    }
    QString html = QStringLiteral("<span style=\"white-space: pre-wrap\">");
    // Both values go in with one arg() call, so a "%2" inside an encoded address is not taken for
    // a placeholder.
    for (const Piece &piece : std::as_const(_pieces)) {
        if (piece.url.isEmpty())
            html += piece.text.toHtmlEscaped();
        else
            html += QStringLiteral("<a href=\"%1\">%2</a>")
                        .arg(QString::fromLatin1(piece.url.toEncoded()).toHtmlEscaped(), piece.text.toHtmlEscaped());
    }
    html += QStringLiteral("</span>");
    setTextFormat(Qt::RichText);
    setText(html);
    setTextInteractionFlags(Qt::TextBrowserInteraction);
    // With this off, the label emits linkActivated instead of opening the address itself, which
    // keeps the filter in force.
    setOpenExternalLinks(false);
    connect(this, &QLabel::linkActivated, this, [this](const QString &href) { openLink(QUrl(href)); });
}

QList<QUrl> SelectableLinkText::links() const
{
    QList<QUrl> urls;
    for (const Piece &piece : _pieces) {
        if (!piece.url.isEmpty())
            urls.append(piece.url);
    }
    return urls;
}

void SelectableLinkText::openLink(const QUrl &url)
{
    if (_filter && !_filter(url))
        return;
    UrlLauncher &launcher = UrlLauncher::instance();
    if (launcher.canOpen(url))
        launcher.open(url);
}
