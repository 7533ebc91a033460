/*
 * Shows HTML in a text browser whose document refuses to load anything by itself, so pictures
 * appear only when they are put into it by hand. Pressed links go to the handler first, then
 * through the scheme check, and only then to the launcher. In picture mode each image first gets
 * an empty box, and each fetched picture later replaces the box under the same source. Every
 * change of the document's size or the view's width leads to a new fixed height, so the
 * surrounding page scrolls instead of the view.
 */
#include "shared/components/html_view.h"

#include "platform/network_image_loader.h"
#include "platform/url_launcher.h"

#include <QAbstractTextDocumentLayout>
#include <QLoggingCategory>
#include <QMouseEvent>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>

#include <cmath>

Q_LOGGING_CATEGORY(lcHtmlView, "orvane.html")

namespace {

// A document that loads no resource at all: neither from the network nor
// from local files, which a plain document would read for an <img>.
class InertDocument : public QTextDocument {
public:
    using QTextDocument::QTextDocument;

protected:
    // Resources added with addResource() are found before this is asked, which is how the boxes
    // and fetched pictures still get shown.
    QVariant loadResource(int, const QUrl &) override { return {}; }
};

// Calls the visitor with a cursor over each image element of the document;
// the positions are read first, so the visitor may change the formats.
template <typename Visit> void forEachImage(QTextDocument &document, Visit visit)
{
    QList<int> positions;
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        for (auto fragment = block.begin(); !fragment.atEnd(); ++fragment) {
            const QTextFragment part = fragment.fragment();
            // An image fragment holds one object character per image.
            if (part.charFormat().isImageFormat()) {
                for (int at = part.position(); at < part.position() + part.length(); ++at)
                    positions.append(at);
            }
        }
    }
    for (const int at : positions) {
        QTextCursor cursor(&document);
        // Selects exactly one character. The cursor ends behind it, where charFormat() reads the
        // image's format and setCharFormat() changes that image alone.
        cursor.setPosition(at);
        cursor.setPosition(at + 1, QTextCursor::KeepAnchor);
        visit(cursor);
    }
}

// What an image element shows while it has no picture: an empty box of the width.
QImage emptyBox(int width)
{
    // The box is 4:3, so a width of 200 gives a height of 150. A new QImage holds undefined
    // pixels, hence the fill.
    QImage box(width, width * 3 / 4, QImage::Format_ARGB32_Premultiplied);
    box.fill(Qt::transparent);
    return box;
}

} // namespace

HtmlView::HtmlView(const QString &html, QWidget *parent) : QTextBrowser(parent)
{
    setFrameShape(QFrame::NoFrame);
    // The browser must not follow links itself; anchorClicked is still emitted and the connection
    // below decides.
    setOpenLinks(false);
    setOpenExternalLinks(false);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    viewport()->setAutoFillBackground(false);
    // Text on the ground it stands on: none of the input fields' box from the theme.
    setStyleSheet(QStringLiteral("QTextBrowser { background: transparent; border: none; padding: 0; }"));
    // The document must be replaced before the layout is connected and the HTML set. Otherwise the
    // signal would come from the discarded document, and the HTML would be read by one that loads
    // resources.
    setDocument(new InertDocument(this));
    document()->setDocumentMargin(0);
    connect(this, &QTextBrowser::anchorClicked, this, [this](const QUrl &url) {
        if (_linkHandler && _linkHandler(url))
            return;
        if (!isOutgoingLink(url)) {
            qCInfo(lcHtmlView).noquote() << "Link not opened, its scheme is not allowed:" << url.scheme();
            return;
        }
        UrlLauncher::instance().open(url);
    });
    // A picture that arrives changes the height without resizing the view, so resizeEvent() alone
    // would miss it.
    connect(document()->documentLayout(), &QAbstractTextDocumentLayout::documentSizeChanged, this,
            &HtmlView::_fitHeight);
    setHtml(html);
}

bool HtmlView::isOutgoingLink(const QUrl &url)
{
    static const QStringList allowed{QStringLiteral("http"), QStringLiteral("https"), QStringLiteral("mailto"),
                                     QStringLiteral("tel")};
    // A relative link has an empty scheme, which is not in the list, so it is refused as well.
    return allowed.contains(url.scheme().toLower());
}

std::optional<QString> HtmlView::firstLink(const QString &html)
{
    InertDocument document;
    document.setHtml(html);
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        for (auto fragment = block.begin(); !fragment.atEnd(); ++fragment) {
            const QTextCharFormat format = fragment.fragment().charFormat();
            // Anchors that only carry a name, or an empty "href", are passed over.
            if (format.isAnchor() && !format.anchorHref().isEmpty())
                return format.anchorHref();
        }
    }
    return std::nullopt;
}

bool HtmlView::isPictureAddress(const QUrl &url)
{
    // QUrl stores schemes in lower case, so an exact comparison is enough.
    const QString scheme = url.scheme();
    return url.isValid() && !url.isRelative() && !url.host().isEmpty() && url.userInfo().isEmpty() &&
           (scheme == QLatin1String("http") || scheme == QLatin1String("https"));
}

void HtmlView::showPictures(int width)
{
    // A positive width also switches on the tap reports in mouseReleaseEvent(). Calling this again
    // puts the empty boxes back and loads the pictures anew.
    _pictureWidth = width;
    QStringList sources;
    forEachImage(*document(), [&](QTextCursor &cursor) {
        QTextImageFormat format = cursor.charFormat().toImageFormat();
        const QString source = format.name();
        format.setWidth(width);
        // Without a height of its own the image takes one from the picture's proportions at the
        // given width, whatever the HTML asked for.
        format.clearProperty(QTextFormat::ImageHeight);
        cursor.setCharFormat(format);
        document()->addResource(QTextDocument::ImageResource, QUrl(source), emptyBox(width));
        // A source used by three images is loaded once, and _showPicture() then updates all three.
        if (!sources.contains(source))
            sources.append(source);
    });
    for (const QString &source : sources) {
        const QUrl address(source);
        if (!isPictureAddress(address))
            continue;
        ImageWait *wait = NetworkImageLoader::instance().load(address, this);
        // With the view as context, nothing is called once the view is gone. The wait object is
        // deleted after either outcome, and after a failure the empty box stays.
        connect(wait, &ImageWait::loaded, this, [this, source, wait](const QImage &image) {
            _showPicture(source, image);
            wait->deleteLater();
        });
        connect(wait, &ImageWait::failed, wait, &QObject::deleteLater);
    }
}

void HtmlView::_showPicture(const QString &source, const QImage &image)
{
    // The new picture replaces the box stored under the same address. An 800 by 400 picture at
    // width 200 then takes 100 in height instead of the box's 150.
    document()->addResource(QTextDocument::ImageResource, QUrl(source), image);
    // Lays the images out again at the picture's own proportions.
    forEachImage(*document(), [&](QTextCursor &cursor) {
        const QTextImageFormat format = cursor.charFormat().toImageFormat();
        if (format.name() == source)
            cursor.setCharFormat(format);
    });
    viewport()->update();
}

QStringList HtmlView::pictureSources() const
{
    QStringList sources;
    // A source used twice is listed twice.
    forEachImage(*document(), [&](QTextCursor &cursor) { sources.append(cursor.charFormat().toImageFormat().name()); });
    return sources;
}

std::optional<QString> HtmlView::pictureAt(const QPoint &point) const
{
    // The layout expects document coordinates, so the scroll offsets are added to the viewport
    // point.
    const QPointF at(point.x() + horizontalScrollBar()->value(), point.y() + verticalScrollBar()->value());
    const int position = document()->documentLayout()->hitTest(at, Qt::ExactHit);
    if (position < 0)
        return std::nullopt;
    QTextCursor cursor(document());
    cursor.setPosition(position);
    // charFormat() describes the character before the cursor, so the cursor has to end one past
    // the hit.
    cursor.setPosition(position + 1, QTextCursor::KeepAnchor);
    const QTextCharFormat format = cursor.charFormat();
    if (!format.isImageFormat())
        return std::nullopt;
    return format.toImageFormat().name();
}

void HtmlView::mouseReleaseEvent(QMouseEvent *event)
{
    // The base class goes first, so a link around a picture is handled before the tap is reported.
    QTextBrowser::mouseReleaseEvent(event);
    if (_pictureWidth <= 0 || event->button() != Qt::LeftButton)
        return;
    if (const std::optional<QString> source = pictureAt(event->position().toPoint()))
        emit pictureTapped(*source);
}

QSize HtmlView::sizeHint() const
{
    // Reports the height set by _fitHeight(), so layouts give the view exactly the room its text
    // needs.
    return {QTextBrowser::sizeHint().width(), height()};
}

QSize HtmlView::minimumSizeHint() const
{
    return {0, height()};
}

void HtmlView::resizeEvent(QResizeEvent *event)
{
    // The base class wraps the text to the new width first; measuring earlier would use the old
    // height.
    QTextBrowser::resizeEvent(event);
    _fitHeight();
}

void HtmlView::_fitHeight()
{
    // Rounded up so the last line is not cut: 100.2 becomes 101.
    const int text = int(std::ceil(document()->size().height()));
    const int wanted = text + 2 * frameWidth();
    // Setting the height causes another resizeEvent() and so another call of this; the comparison
    // ends that round.
    if (wanted != height())
        setFixedHeight(wanted);
}
