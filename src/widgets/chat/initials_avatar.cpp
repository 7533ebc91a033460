/*
 * Draws a round avatar that shows initials at once and swaps to a picture when one arrives. The
 * constructor works out the initials, turns the image path into an address and starts the load;
 * the loader's answer either fills the picture and asks for a repaint or leaves it null. Painting
 * reads nothing but that state: a picture that is not null covers the circle, otherwise the
 * initials are drawn.
 */
#include "widgets/chat/initials_avatar.h"

#include "platform/network_image_loader.h"
#include "shared/local/cache_helper.h"

#include <QPainter>
#include <QPainterPath>
#include <QRegularExpression>
#include <QTextBoundaryFinder>

namespace {

// The first letter of a word as the reader sees it: a whole grapheme, so a
// letter with its marks or a surrogate pair stays whole.
QString firstLetter(const QString &word)
{
    // The words passed in are never empty, so there is always a first boundary. Upper-casing can
    // lengthen the result: "ß" becomes "SS".
    QTextBoundaryFinder graphemes(QTextBoundaryFinder::Grapheme, word);
    const qsizetype end = graphemes.toNextBoundary();
    return word.left(end > 0 ? end : 1).toUpper();
}

} // namespace

InitialsAvatar::InitialsAvatar(const QString &name, const QString &imagePath, Look look, const QString &fallback,
                               QWidget *parent)
    : QWidget(parent), _look(std::move(look)), _initials(initials(name, fallback))
{
    setFixedSize(sizeHint());
    if (imagePath.isEmpty())
        return;
    if (imagePath.startsWith(QLatin1String("http"))) {
        _address = QUrl(imagePath);
    } else {
        const Json::Value link = CacheHelper::getData(QStringLiteral("link"));
        // Nothing adds a slash between the stored link and "storage/", so the link has to end with
        // its own.
        _address = QUrl((link.is_string() ? Json::toQString(link.get_string()) : QString()) +
                        QStringLiteral("storage/") + imagePath);
    }
    const ImageWait *wait = NetworkImageLoader::instance().load(_address, this);
    // These connections are made after load() returns, so an outcome reported inside that call
    // would be missed. With this widget as context, they end when it is destroyed.
    connect(wait, &ImageWait::loaded, this, [this](const QImage &image) {
        _picture = image;
        update();
        emit pictureSettled();
    });
    connect(wait, &ImageWait::failed, this, [this] { emit pictureSettled(); });
}

QString InitialsAvatar::initials(const QString &name, const QString &fallback)
{
    static const QRegularExpression blanks(QStringLiteral("\\s+"));
    const QStringList words = name.split(blanks, Qt::SkipEmptyParts);
    if (words.isEmpty())
        return fallback;
    // "blue green red" gives "BR" and "team" gives "T"; words in the middle are ignored.
    QString letters = firstLetter(words.first());
    if (words.size() > 1)
        letters += firstLetter(words.last());
    return letters;
}

void InitialsAvatar::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    const QRectF circle(0, 0, _look.diameter, _look.diameter);
    if (!_picture.isNull()) {
        QPainterPath clip;
        clip.addEllipse(circle);
        painter.setClipPath(clip);
        const qreal ratio = devicePixelRatioF();
        // Scaled in device pixels to cover the circle, then placed in logical ones. At diameter 40
        // and ratio 2, a 200 by 100 picture becomes 160 by 80, is shown as 80 by 40 and starts at
        // x = -20, so both sides are cut equally.
        const QImage cover = _picture.scaled(QSize(_look.diameter, _look.diameter) * ratio,
                                             Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation);
        const QSizeF shown = QSizeF(cover.size()) / ratio;
        painter.drawImage(
            QRectF(QPointF((_look.diameter - shown.width()) / 2, (_look.diameter - shown.height()) / 2), shown), cover);
        return;
    }
    painter.setPen(Qt::NoPen);
    painter.setBrush(_look.background);
    painter.drawEllipse(circle);
    QFont font = this->font();
    font.setPixelSize(_look.fontSize);
    font.setWeight(QFont::Weight(_look.fontWeight));
    painter.setFont(font);
    painter.setPen(_look.foreground);
    // Two letters of a joining script stay apart, as initials.
    QString shown;
    QTextBoundaryFinder graphemes(QTextBoundaryFinder::Grapheme, _initials);
    // toNextBoundary() gives -1 past the end, which stops the loop. "BR" has boundaries 1 and 2,
    // so the non-joiner goes in once, before the "R".
    for (qsizetype from = 0, to = graphemes.toNextBoundary(); to > 0; from = to, to = graphemes.toNextBoundary())
        shown += (from > 0 ? QString(QChar(0x200C)) : QString()) + _initials.mid(from, to - from);
    painter.drawText(circle, Qt::AlignCenter, shown);
}
