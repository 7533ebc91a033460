#include "platform/image_editor_page.h"

#include "platform/material_icon.h"
#include "platform/navigator.h"
#include "shared/network/color_manager.h"

#include <QBuffer>
#include <QEvent>
#include <QHBoxLayout>
#include <QPushButton>
#include <QToolButton>
#include <QTransform>

ImageEditorPage::ImageEditorPage(QImage image, QWidget *parent)
    : TitledPage(QStringLiteral("Edit picture"), parent), _image(std::move(image))
{
    setObjectName(QStringLiteral("imageEditor"));
    _view = new QLabel(this);
    _view->setAlignment(Qt::AlignCenter);
    _view->setMinimumSize(1, 1);
    _view->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
    _view->installEventFilter(this);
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
    };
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

void ImageEditorPage::rotate(int degrees)
{
    _image = _image.transformed(QTransform().rotate(degrees));
    _showImage();
}

void ImageEditorPage::flip()
{
    _image = _image.mirrored(true, false);
    _showImage();
}

void ImageEditorPage::done()
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    _image.save(&buffer, "JPG", 90);
    if (Navigator *navigator = Navigator::of(this))
        navigator->close(this, bytes);
}

bool ImageEditorPage::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == _view && event->type() == QEvent::Resize)
        _showImage();
    return TitledPage::eventFilter(watched, event);
}

void ImageEditorPage::_showImage()
{
    if (_view->width() <= 1 || _view->height() <= 1)
        return;
    _view->setPixmap(
        QPixmap::fromImage(_image.scaled(_view->size(), Qt::KeepAspectRatio, Qt::SmoothTransformation)));
}
