#pragma once

#include <QWidget>

class HomePicture;

// The header's round avatar: the user's picture, or a light grey circle with
// a user icon when there is none or it fails to load.
class HomeAvatar : public QWidget {
    Q_OBJECT
public:
    HomeAvatar(const QString &image, const QString &storageUrl, int size, QWidget *parent = nullptr);

    bool showsPlaceholder() const;

signals:
    void tapped();

protected:
    void paintEvent(QPaintEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    HomePicture *_picture = nullptr;
};
