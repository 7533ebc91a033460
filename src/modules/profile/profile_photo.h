#pragma once

#include <QCoroTask>
#include <QLabel>
#include <QString>

// The account's photo cut to a circle, fetched from the storage address;
// a user icon in a circle while there is none or it cannot be loaded.
class ProfilePhoto : public QLabel {
    Q_OBJECT
public:
    explicit ProfilePhoto(int diameter, QWidget *parent = nullptr);

    // Fetches the picture at the address; an empty address shows the placeholder.
    void showPicture(const QString &address);
    bool isPlaceholder() const { return _placeholder; }

private:
    QCoro::Task<> _load(QString address);
    void _showPlaceholder();

    int _diameter;
    bool _placeholder = true;
    quint64 _generation = 0;
};
