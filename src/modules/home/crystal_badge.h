#pragma once

#include <QWidget>

class QVariantAnimation;

// The small red count pill on the chat item; "99+" from 100 up.
class CrystalBadge : public QWidget {
    Q_OBJECT
public:
    explicit CrystalBadge(int count, QWidget *parent = nullptr);

    static QString badgeText(int count);
    QString text() const { return badgeText(_count); }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    int _count;
    QVariantAnimation *_pop;
};
