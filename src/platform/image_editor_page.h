#pragma once

#include "platform/titled_page.h"

#include <QImage>
#include <QLabel>

// The picture editor: turns and mirrors a picture. "Done" closes the page
// with the edited picture as JPEG bytes; going back closes it with nothing.
class ImageEditorPage : public TitledPage {
    Q_OBJECT
public:
    explicit ImageEditorPage(QImage image, QWidget *parent = nullptr);

    QImage image() const { return _image; }
    void rotate(int degrees);
    void flip();
    // Closes the page with the edited picture.
    void done();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void _showImage();

    QImage _image;
    QLabel *_view;
};
