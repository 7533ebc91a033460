#include "shared/components/html_view.h"

#include "platform/url_launcher.h"

#include <QAbstractTextDocumentLayout>
#include <QTextBlock>

#include <cmath>

namespace {

// A document that loads no resource at all: neither from the network nor
// from local files, which a plain document would read for an <img>.
class InertDocument : public QTextDocument {
public:
    using QTextDocument::QTextDocument;

protected:
    QVariant loadResource(int, const QUrl &) override { return {}; }
};

} // namespace

HtmlView::HtmlView(const QString &html, QWidget *parent) : QTextBrowser(parent)
{
    setFrameShape(QFrame::NoFrame);
    setOpenLinks(false);
    setOpenExternalLinks(false);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    viewport()->setAutoFillBackground(false);
    // Text on the ground it stands on: none of the input fields' box from the theme.
    setStyleSheet(QStringLiteral("QTextBrowser { background: transparent; border: none; padding: 0; }"));
    setDocument(new InertDocument(this));
    document()->setDocumentMargin(0);
    connect(this, &QTextBrowser::anchorClicked, this, [this](const QUrl &url) {
        if (_linkHandler && _linkHandler(url))
            return;
        UrlLauncher::instance().open(url);
    });
    connect(document()->documentLayout(), &QAbstractTextDocumentLayout::documentSizeChanged, this,
            &HtmlView::_fitHeight);
    setHtml(html);
}

std::optional<QString> HtmlView::firstLink(const QString &html)
{
    InertDocument document;
    document.setHtml(html);
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        for (auto fragment = block.begin(); !fragment.atEnd(); ++fragment) {
            const QTextCharFormat format = fragment.fragment().charFormat();
            if (format.isAnchor() && !format.anchorHref().isEmpty())
                return format.anchorHref();
        }
    }
    return std::nullopt;
}

QSize HtmlView::sizeHint() const
{
    return {QTextBrowser::sizeHint().width(), height()};
}

QSize HtmlView::minimumSizeHint() const
{
    return {0, height()};
}

void HtmlView::resizeEvent(QResizeEvent *event)
{
    QTextBrowser::resizeEvent(event);
    _fitHeight();
}

void HtmlView::_fitHeight()
{
    const int text = int(std::ceil(document()->size().height()));
    const int wanted = text + 2 * frameWidth();
    if (wanted != height())
        setFixedHeight(wanted);
}
