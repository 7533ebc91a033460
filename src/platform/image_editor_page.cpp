/*
 * Edits a picture kept at its full size and shows a scaled copy of it centred in a label. Mouse
 * events of the label arrive through the event filter, are turned into picture pixels and become
 * the selection; the rubber band shows that selection turned back into view coordinates. Each edit
 * replaces the picture, drops the selection, whose coordinates belonged to the old one, and draws
 * again.
 */
#include "platform/image_editor_page.h"

#include "platform/material_icon.h"
#include "platform/navigator.h"
#include "shared/network/color_manager.h"
#include "widgets/text/plain_label.h"

#include <QBuffer>
#include <QEvent>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QTransform>

ImageEditorPage::ImageEditorPage(QImage image, QWidget *parent)
    : TitledPage(QStringLiteral("Edit picture"), parent), _image(std::move(image))
{
    setObjectName(QStringLiteral("imageEditor"));
    _view = new PlainLabel(this);
    _view->setObjectName(QStringLiteral("picture"));
    _view->setAlignment(Qt::AlignCenter);
    // A label showing a pixmap asks for at least the pixmap's size. This and the Ignored policy
    // let the page shrink below the picture it last showed.
    _view->setMinimumSize(1, 1);
    _view->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
    _view->setCursor(Qt::CrossCursor);
    _view->installEventFilter(this);
    // A child of the view, so that its geometry is in the coordinates _toView returns.
    _band = new QRubberBand(QRubberBand::Rectangle, _view);
    body()->addWidget(_view, 1);

    auto *tools = new QHBoxLayout;
    tools->setSpacing(16);
    tools->addStretch();
    const auto tool = [this, tools](MaterialIcon::Glyph glyph, const QString &name, auto action) {
        auto *button = new QToolButton(this);
        button->setObjectName(name);
        button->setIcon(MaterialIcon::icon(glyph, 28, ColorManager::mainColorDark));
        button->setIconSize(QSize(28, 28));
        button->setAutoRaise(true);
        connect(button, &QToolButton::clicked, this, action);
        tools->addWidget(button);
        return button;
    };
    _crop = tool(MaterialIcon::crop, QStringLiteral("crop"), [this] { crop(); });
    _crop->setEnabled(false);
    tool(MaterialIcon::rotateLeft, QStringLiteral("rotateLeft"), [this] { rotate(-90); });
    tool(MaterialIcon::rotateRight, QStringLiteral("rotateRight"), [this] { rotate(90); });
    tool(MaterialIcon::flip, QStringLiteral("flip"), [this] { flip(); });
    tools->addSpacing(24);
    auto *finish = new QPushButton(QStringLiteral("Done"), this);
    finish->setObjectName(QStringLiteral("done"));
    connect(finish, &QPushButton::clicked, this, &ImageEditorPage::done);
    tools->addWidget(finish);
    tools->addStretch();
    body()->addLayout(tools);
}

void ImageEditorPage::setSelection(const QRect &area)
{
    // A drag up or to the left gives a negative size, hence normalized; the intersection cuts off
    // what lies outside the picture.
    _selection = area.normalized().intersected(_image.rect());
    // Less than two pixels either way counts as nothing marked, so a click with a slight tremble
    // does not leave a sliver to crop.
    if (_selection.width() < 2 || _selection.height() < 2)
        _selection = QRect();
    _crop->setEnabled(!_selection.isEmpty());
    _showSelection();
}

void ImageEditorPage::crop()
{
    if (_selection.isEmpty())
        return;
    _image = _image.copy(_selection);
    setSelection(QRect());
    _showImage();
}

void ImageEditorPage::rotate(int degrees)
{
    // A quarter turn swaps the sides: 400x200 becomes 200x400.
    _image = _image.transformed(QTransform().rotate(degrees));
    setSelection(QRect());
    _showImage();
}

void ImageEditorPage::flip()
{
    _image = _image.mirrored(true, false);
    setSelection(QRect());
    _showImage();
}

QByteArray ImageEditorPage::jpegBytes() const
{
    // JPEG has no transparency: lay the picture on white first.
    QImage flat(_image.size(), QImage::Format_RGB32);
    flat.fill(Qt::white);
    QPainter painter(&flat);
    painter.drawImage(0, 0, _image);
    painter.end();
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    flat.save(&buffer, "JPG", 90);
    return bytes;
}

void ImageEditorPage::done()
{
    const QByteArray bytes = jpegBytes();
    // Without a navigator the bytes are dropped and the page is left as it is.
    if (Navigator *navigator = Navigator::of(this))
        navigator->close(this, bytes);
}

bool ImageEditorPage::eventFilter(QObject *watched, QEvent *event)
{
    if (watched != _view)
        return TitledPage::eventFilter(watched, event);
    switch (event->type()) {
    // The constructor draws nothing, so the first resize also brings the first picture. The band
    // follows because its place depends on the view's size.
    case QEvent::Resize:
        _showImage();
        _showSelection();
        break;
    case QEvent::MouseButtonPress: {
        const auto *mouse = static_cast<QMouseEvent *>(event);
        if (mouse->button() == Qt::LeftButton) {
            _dragging = true;
            // The start is kept in picture pixels, as the selection is. Clearing the old mark here
            // makes a plain click unmark.
            _dragStart = _toImage(mouse->position().toPoint());
            setSelection(QRect());
        }
        break;
    }
    case QEvent::MouseMove:
        if (_dragging)
            setSelection(QRect(_dragStart, _toImage(static_cast<QMouseEvent *>(event)->position().toPoint())));
        break;
    case QEvent::MouseButtonRelease: _dragging = false; break;
    default: break;
    }
    return TitledPage::eventFilter(watched, event);
}

// Must scale and centre just as _showImage and the label do, or marks would land beside the pixels
// under the mouse. A 400x200 picture in a 300x300 view takes 300x150 from (0, 75).
QRect ImageEditorPage::_shownArea() const
{
    if (_image.isNull())
        return {};
    const QSize shown = _image.size().scaled(_view->size(), Qt::KeepAspectRatio);
    return QRect(QPoint((_view->width() - shown.width()) / 2, (_view->height() - shown.height()) / 2), shown);
}

QPoint ImageEditorPage::_toImage(const QPoint &viewPoint) const
{
    const QRect shown = _shownArea();
    if (shown.isEmpty())
        return {};
    const QPoint inside = viewPoint - shown.topLeft();
    // In that example the view point (150, 150) lies at (150, 75) inside the picture and becomes
    // (200, 100). Points beside the picture give coordinates outside it, which setSelection cuts
    // off; 64 bits keep the product from overflowing.
    return QPoint(int(qint64(inside.x()) * _image.width() / shown.width()),
                  int(qint64(inside.y()) * _image.height() / shown.height()));
}

QRect ImageEditorPage::_toView(const QRect &imageArea) const
{
    const QRect shown = _shownArea();
    if (shown.isEmpty() || _image.isNull())
        return {};
    const auto x = [&](int value) { return shown.left() + int(qint64(value) * shown.width() / _image.width()); };
    const auto y = [&](int value) { return shown.top() + int(qint64(value) * shown.height() / _image.height()); };
    // The far corner is one past the last marked pixel, so that pixel is covered whole: with the
    // same sizes, 100 pixels from 200 reach from view x 150 to 225.
    return QRect(QPoint(x(imageArea.left()), y(imageArea.top())),
                 QPoint(x(imageArea.left() + imageArea.width()), y(imageArea.top() + imageArea.height())));
}

void ImageEditorPage::_showSelection()
{
    if (_selection.isEmpty()) {
        _band->hide();
        return;
    }
    _band->setGeometry(_toView(_selection));
    _band->show();
}

void ImageEditorPage::_showImage()
{
    if (_view->width() <= 1 || _view->height() <= 1)
        return;
    // Scaled from the full picture each time, so repeated resizing loses no detail.
    _view->setPixmap(QPixmap::fromImage(_image.scaled(_view->size(), Qt::KeepAspectRatio, Qt::SmoothTransformation)));
}
