#pragma once

#include "shared/network/color_manager.h"

#include <QColor>
#include <QImage>
#include <QString>
#include <QUrl>
#include <QWidget>

// A round picture of a person or a room: the stored picture when a path is
// given, the name's initials otherwise, and also while the picture loads or
// when it cannot be had. Drawn here: no name leaves the machine.
class InitialsAvatar : public QWidget {
    Q_OBJECT
public:
    struct Look {
        int diameter = 40;
        QColor background = ColorManager::secondColor;
        QColor foreground = ColorManager::mainColor;
        int fontSize = 16; // pixels
        int fontWeight = QFont::DemiBold;
    };

    // The fallbacks callers pass for a name without a word.
    static constexpr const char *roomFallback = "R";
    static constexpr const char *personFallback = "?";
    // The member chips of a new channel: white letters on indigo.
    static constexpr QColor chipBackground = ColorManagerDetail::argb(0xFF6366F1);
    static constexpr QColor chipForeground = ColorManagerDetail::argb(0xFFFFFFFF);

    // imagePath: a path under the server's storage, or an address that
    // already starts with "http"; empty draws the initials only.
    InitialsAvatar(const QString &name, const QString &imagePath, Look look, const QString &fallback,
                   QWidget *parent = nullptr);

    // The first letter of the first word and, with two words or more, of the
    // last word, upper-cased; words are split at blanks. The fallback when
    // there is no word.
    static QString initials(const QString &name, const QString &fallback);

    QString initials() const { return _initials; }
    // Where the picture is fetched from; empty without a path.
    QUrl pictureAddress() const { return _address; }
    // The fetched picture; null while loading, after a failure or without a path.
    QImage picture() const { return _picture; }
    bool showsPicture() const { return !_picture.isNull(); }
    const Look &look() const { return _look; }

    QSize sizeHint() const override { return {_look.diameter, _look.diameter}; }

signals:
    // The picture arrived or could not be had.
    void pictureSettled();

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    Look _look;
    QString _initials;
    QUrl _address;
    QImage _picture;
};
