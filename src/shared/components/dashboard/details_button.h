#pragma once

#include <QPushButton>

class QVariantAnimation;

// The dark "details" button of a dashboard card, its chevron box fading and
// sliding into place each time the button is built.
class DetailsButton : public QPushButton {
    Q_OBJECT
public:
    explicit DetailsButton(const QString &label, QWidget *parent = nullptr);

    QSize sizeHint() const override;
    QVariantAnimation *entrance() const { return _entrance; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QVariantAnimation *_entrance;
};
