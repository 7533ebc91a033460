#pragma once

#include <QCoroTask>
#include <QList>
#include <QStringList>
#include <QUrl>
#include <QWidget>

class QHBoxLayout;
class QLabel;
class QPushButton;
class QScrollArea;
class QToolButton;
class QVBoxLayout;
class ImageWait;

// The white ground of a bottom sheet: rounded top corners and its own
// handle bar; the content lies below the handle.
class DeliverySheetFrame : public QWidget {
    Q_OBJECT
public:
    explicit DeliverySheetFrame(QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;
};

// A filter sheet's header row, added to its column: "Filters", the widget
// beside it if any, and the close icon, which it returns.
QToolButton *addFilterSheetHeader(QWidget *sheet, QVBoxLayout *column, QWidget *beside = nullptr);

// A details sheet: handle, a header with a scooter icon, the title and a close
// icon, the scrolling sections, and a footer with a close and an edit button.
class DeliveryDetailsSheet : public DeliverySheetFrame {
    Q_OBJECT
public:
    DeliveryDetailsSheet(const QString &title, const QList<QWidget *> &sections, const QString &closeText,
                         const QString &editText, QWidget *parent = nullptr);

    QString title() const;
    QToolButton *closeIcon() const { return _closeIcon; }
    QPushButton *closeButton() const { return _close; }
    QPushButton *editButton() const { return _edit; }
    // Every label's text in the body, top to bottom.
    QStringList texts() const;

    // Opens the sheet over the context's navigator, full height, closed by
    // its controls, a press outside or a downward drag.
    static QCoro::Task<QVariant> open(QWidget *context, DeliveryDetailsSheet *sheet);

private:
    QLabel *_title;
    QToolButton *_closeIcon;
    QPushButton *_close;
    QPushButton *_edit;
    QWidget *_body;
};

// The photo sheet of a delivery: the picked photos, a pick button, confirm
// and "Deliver Without Images". Closes with the files to deliver with (an
// empty list for none), or with no value when only closed.
class DeliveryPhotoSheet : public DeliverySheetFrame {
    Q_OBJECT
public:
    explicit DeliveryPhotoSheet(QWidget *parent = nullptr);
    ~DeliveryPhotoSheet() override;

    QCoro::Task<> pickImagesFromGallery();
    void removeImage(int index);
    const QStringList &picked() const { return _picked; }

    QToolButton *closeButton() const { return _closeButton; }
    QPushButton *pickButton() const { return _pick; }
    QPushButton *confirmButton() const { return _confirm; }
    QPushButton *withoutImagesButton() const { return _withoutImages; }
    QScrollArea *strip() const { return _strip; }

    // Removes a picked photo's scaled copy once nobody needs it.
    static void dropScaled(const QStringList &files);

private:
    void _showPicked();
    void _finish(const QVariant &result);

    QStringList _picked;
    bool _handedOver = false;
    QToolButton *_closeButton;
    QScrollArea *_strip;
    QHBoxLayout *_thumbs;
    QPushButton *_pick;
    QPushButton *_confirm;
    QPushButton *_withoutImages;
};

// One square tile of a delivery's image, fetched without the bearer token
// and fitted inside with rounded corners.
class DeliveryImageTile : public QWidget {
    Q_OBJECT
public:
    DeliveryImageTile(const QUrl &address, QWidget *parent = nullptr);

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override { return width; }
    QSize sizeHint() const override { return {120, 120}; }
    QUrl address() const { return _address; }
    bool loaded() const { return !_image.isNull(); }

signals:
    void clicked();

protected:
    void paintEvent(QPaintEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    QUrl _address;
    QImage _image;
    bool _failed = false;
};
