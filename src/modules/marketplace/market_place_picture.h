#pragma once

#include "modules/marketplace/market_place_style.h"
#include "platform/material_icon.h"

#include <QImage>
#include <QPointer>
#include <QUrl>
#include <QWidget>

class ImageWait;

// A picture from the server's storage drawn into its box by a fit, clipped
// to rounded corners; panels stand in while it loads and when it fails.
class MarketPlacePicture : public QWidget {
    Q_OBJECT
public:
    enum class State { loading, loaded, failed };

    // What stands in for the picture: a light grey panel with an optional
    // icon and text, or a small ring of the share of bytes received.
    struct Panel {
        std::optional<MaterialIcon::Glyph> icon;
        QString text;
        bool progress = false;
    };

    // An empty address fails at once.
    MarketPlacePicture(const QString &address, BoxFit fit, double radius, Panel loading, Panel failed,
                       QWidget *parent = nullptr);

    State state() const { return _state; }
    // The share of the picture's bytes received; none while the size is unknown.
    std::optional<double> received() const { return _received; }
    QUrl address() const { return _address; }
    BoxFit fit() const { return _fit; }
    // Where the picture is drawn within the widget for the fit.
    static QRectF placed(QSizeF picture, const QRectF &box, BoxFit fit);

signals:
    void stateChanged();

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void _finish(State state);

    QUrl _address;
    BoxFit _fit;
    double _radius;
    Panel _loading;
    Panel _failed;
    State _state = State::loading;
    QImage _image;
    std::optional<double> _received;
};
