#pragma once

#include <QTextBrowser>
#include <QUrl>

#include <functional>
#include <optional>

// Server HTML shown as rich text: no scripts, nothing loaded from anywhere
// (images and style sheets the text refers to stay empty); links of http,
// https, mailto and tel go to the URL launcher. It grows to the
// height of its text. In picture mode its images are drawn at a fixed width,
// those at web addresses fetched, and a tap on one reports its "src".
class HtmlView : public QTextBrowser {
    Q_OBJECT
public:
    explicit HtmlView(const QString &html, QWidget *parent = nullptr);

    // The "href" of the first link of the HTML; nothing when it has none.
    static std::optional<QString> firstLink(const QString &html);

    // Whether a pressed link may leave the view: http, https, mailto and tel.
    // Any other is dropped, with a line on the console.
    static bool isOutgoingLink(const QUrl &url);

    // Called first for every link pressed; when it answers true the link
    // counts as handled and is not handed to the launcher.
    void setLinkHandler(std::function<bool(const QUrl &)> handler) { _linkHandler = std::move(handler); }

    // Draws every image element the given width wide, fetches those whose
    // "src" is a picture address through the shared picture loader (the
    // fetches belong to the view) and reports taps on them. Any other "src"
    // stays an empty box of that width.
    void showPictures(int width = 200);
    // Absolute http or https with a host and without user credentials.
    static bool isPictureAddress(const QUrl &url);
    // The "src" of each image element, in the text's order.
    QStringList pictureSources() const;
    // The "src" of the image element at the point of the viewport; none off images.
    std::optional<QString> pictureAt(const QPoint &point) const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

signals:
    // In picture mode: an image element was tapped.
    void pictureTapped(const QString &source);

protected:
    void resizeEvent(QResizeEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    void _fitHeight();
    void _showPicture(const QString &source, const QImage &image);

    int _pictureWidth = 0; // 0: no picture mode

    std::function<bool(const QUrl &)> _linkHandler;
};
