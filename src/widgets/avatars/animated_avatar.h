#pragma once

#include <QImage>
#include <QString>
#include <QVariantAnimation>
#include <QWidget>

#include <optional>

// A person's round picture from the server's file storage, or their initials
// on a pink disc when there is no picture; it grows a little while pressed.
class AnimatedAvatar : public QWidget {
    Q_OBJECT
public:
    static constexpr int defaultDiameter = 45;

    // image: a path under the server's storage; absent or empty draws the initials.
    AnimatedAvatar(std::optional<QString> name, std::optional<QString> image, QWidget *parent = nullptr);

    // Makes the widget side by side pixels, the disc filling it but for a
    // thin edge for its shadow and its growth while pressed.
    void fitTo(int side);
    int diameter() const { return _diameter; }

    // "-" for no word, the first letter of one word, else of the first two words; upper case.
    static QString buildAvatarByName(const std::optional<QString> &name);

    // The stored server address followed by "storage/", as read at creation.
    QString storageBase() const { return _storageBase; }
    bool showsInitials() const { return !_image; }
    QString initials() const { return _initials; }
    // The fetched picture; null while loading or after a failure.
    QImage picture() const { return _picture; }
    bool loadFailed() const { return _failed; }
    double scale() const { return _scale; }
    double targetScale() const { return _target; }

    QSize sizeHint() const override;

signals:
    // The picture arrived or could not be had.
    void pictureSettled();

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    void _settle(const QImage &picture);
    void _scaleTo(double scale);

    std::optional<QString> _image;
    QString _initials;
    QString _storageBase;
    QImage _picture;
    bool _failed = false;
    int _diameter = defaultDiameter;
    int _room;
    double _scale = 1.0;
    double _target = 1.0;
    QVariantAnimation _animation;
};
