#pragma once

#include <QTextBrowser>
#include <QUrl>

#include <functional>
#include <optional>

// Server HTML shown as rich text: no scripts, nothing loaded from anywhere
// (images and style sheets the text refers to stay empty); links go to the
// URL launcher, which opens only http, https, mailto and tel. It grows to the
// height of its text.
class HtmlView : public QTextBrowser {
    Q_OBJECT
public:
    explicit HtmlView(const QString &html, QWidget *parent = nullptr);

    // The "href" of the first link of the HTML; nothing when it has none.
    static std::optional<QString> firstLink(const QString &html);

    // Called first for every link pressed; when it answers true the link
    // counts as handled and is not handed to the launcher.
    void setLinkHandler(std::function<bool(const QUrl &)> handler) { _linkHandler = std::move(handler); }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void _fitHeight();

    std::function<bool(const QUrl &)> _linkHandler;
};
