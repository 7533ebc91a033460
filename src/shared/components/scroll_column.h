#pragma once

#include <QScrollArea>
#include <QVBoxLayout>

// A frameless scroll area whose content is one column that fills its width.
struct ScrollColumn {
    QScrollArea *area;
    QWidget *content;
    QVBoxLayout *column;
};

ScrollColumn scrollColumn(QWidget *parent, int margin, int spacing);
