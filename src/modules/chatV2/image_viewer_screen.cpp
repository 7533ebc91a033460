#include "modules/chatV2/image_viewer_screen.h"

ImageViewerScreen::ImageViewerScreen(Json::Array images, int initialIndex, QString baseUrl, QWidget *parent)
    : PlainScreen(QStringLiteral("Images"), QStringLiteral("ImageViewerScreen"), parent), _images(std::move(images)),
      _initialIndex(initialIndex), _baseUrl(std::move(baseUrl))
{
}
