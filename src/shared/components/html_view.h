#pragma once

#include <QTextBrowser>
#include <QUrl>

// Server HTML shown as rich text: no scripts, nothing loaded from anywhere
// (images and style sheets the text refers to stay empty), and links open
// only for http, https, mailto and tel. It grows to the height of its text.
class HtmlView : public QTextBrowser {
    Q_OBJECT
public:
    explicit HtmlView(const QString &html, QWidget *parent = nullptr);

    // Whether a link of this address may be opened.
    static bool isOpenable(const QUrl &url);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void _fitHeight();
};
