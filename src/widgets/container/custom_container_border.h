#pragma once

#include <QColor>
#include <QLabel>
#include <QString>
#include <QWidget>

#include <optional>

enum class CrossAxisAlignment { start, center, end, stretch };

// A rounded box with a thin coloured border around a child, with an optional grey title above it.
class CustomContainerBorder : public QWidget {
    Q_OBJECT
public:
    // width: none takes the width the layout gives.
    CustomContainerBorder(QColor borderColor, CrossAxisAlignment alignment, std::optional<QString> title,
                          QWidget *child, std::optional<int> width = std::nullopt, QWidget *parent = nullptr);

    QLabel *title() const { return _title; } // null without a title
    QColor borderColor() const { return _border; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QColor _border;
    QLabel *_title = nullptr;
};
