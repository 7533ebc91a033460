#pragma once

#include <QImage>
#include <QString>
#include <QWidget>

#include <optional>

class ProgressCircle;

// A round avatar of the my-teams cards: the picture stored under the server's
// file storage, a ring while it loads (showing the fraction once the size is
// known), and the name's initials on light grey without a picture or when it
// cannot be had.
class TeamAvatar : public QWidget {
    Q_OBJECT
public:
    // image: a path under the server's storage; absent or empty draws the initials.
    TeamAvatar(const std::optional<QString> &image, const std::optional<QString> &name, int diameter,
               int initialsPoints, QWidget *parent = nullptr);

    QString initials() const { return _initials; }
    bool loading() const { return _loading; }
    bool showsPicture() const { return !_picture.isNull(); }
    // The loaded share, 0 to 1; none while the size is not known.
    std::optional<double> fraction() const { return _fraction; }

    QSize sizeHint() const override { return {_diameter, _diameter}; }

signals:
    void pictureSettled();

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void _settle(const QImage &picture);

    QString _initials;
    int _diameter;
    int _initialsPoints;
    bool _loading = false;
    std::optional<double> _fraction;
    QImage _picture;
    ProgressCircle *_spinner = nullptr;
};
