#pragma once

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QImage>
#include <QListView>
#include <QStandardItemModel>
#include <QStringList>

// The baseline of the list repaints: a minimal list view of that size whose
// rows, as many as given and `rowHeight` high, each hold one of the texts.
inline void plainRowsRepaint(benchmark::State &state, const QStringList &texts, int rows, int rowHeight, QSize window)
{
    QStandardItemModel model;
    for (int i = 0; i < rows; ++i) {
        auto *row = new QStandardItem(texts[i % texts.size()]);
        row->setSizeHint(QSize(-1, rowHeight));
        model.appendRow(row);
    }
    QListView view;
    view.setModel(&model);
    view.setUniformItemSizes(true);
    view.resize(window);
    view.show();
    QCoreApplication::processEvents();
    QImage frame(window, QImage::Format_ARGB32_Premultiplied);
    view.render(&frame);
    for (auto _ : state) {
        view.render(&frame);
        benchmark::DoNotOptimize(frame.constBits());
    }
}
