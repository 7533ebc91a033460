#pragma once

#include "platform/plain_screen.h"
#include "shared/utilities/json.h"

// The gallery of one message's images; not built yet: it keeps what it was opened with.
class ImageViewerScreen : public PlainScreen {
    Q_OBJECT
public:
    ImageViewerScreen(Json::Array images, int initialIndex, QString baseUrl, QWidget *parent = nullptr);

    const Json::Array &images() const { return _images; }
    int initialIndex() const { return _initialIndex; }
    QString baseUrl() const { return _baseUrl; }

private:
    Json::Array _images;
    int _initialIndex;
    QString _baseUrl;
};
