#pragma once

#include <QLabel>
#include <QPushButton>
#include <QString>
#include <QWidget>

#include <functional>

// A list screen's empty state: the entity's picture, "You have no <word> yet."
// and, with the flag, a button that opens the screen creating the first record.
class MessageNoDataScreen : public QWidget {
    Q_OBJECT
public:
    // image: an SVG, else a raster image; a relative path is taken beside the executable.
    MessageNoDataScreen(QString image, std::function<QWidget *()> createScreen, QString entityWord, bool showButton,
                        QWidget *parent = nullptr);

    // The sentence as plain text ("You have no customers yet.").
    QString sentence() const;
    QLabel *sentenceLabel() const { return _sentence; }
    QLabel *getStartedLabel() const { return _getStarted; } // null without the button
    QPushButton *createButton() const { return _button; }   // null without the button
    // The picture as drawn in the image box; null when the asset could not be drawn.
    QPixmap picture() const { return _picture; }

    // The asset drawn 120 high and tinted; null when it is neither SVG nor raster.
    static QPixmap tintedPicture(const QString &path, const QColor &tint);

private:
    QString _entityWord;
    QLabel *_sentence;
    QLabel *_getStarted = nullptr;
    QPushButton *_button = nullptr;
    QPixmap _picture;
};

// The grey line of a details tab with nothing in it.
class NotFoundDataScreen : public QWidget {
    Q_OBJECT
public:
    explicit NotFoundDataScreen(QWidget *parent = nullptr);

    QLabel *label() const { return _label; }

private:
    QLabel *_label;
};

// The busy card a form shows in place of its body while it uploads and saves.
class UploadingMessage : public QWidget {
    Q_OBJECT
public:
    explicit UploadingMessage(QWidget *parent = nullptr);
};
