#pragma once

#include <QCheckBox>

// An on/off switch drawn as a track with a sliding thumb: the main colour when
// on, grey when off, mirrored right to left. A check box underneath, so it
// toggles, reports and is found as one.
class ToggleSwitch : public QCheckBox {
public:
    explicit ToggleSwitch(QWidget *parent = nullptr);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent *event) override;
    bool hitButton(const QPoint &position) const override;
};
