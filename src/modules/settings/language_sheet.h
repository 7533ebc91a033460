#pragma once

#include "modules/settings/settings_model.h"

#include <QList>
#include <QVBoxLayout>
#include <QWidget>

#include <functional>

// The sheet listing the language choices; its rows are built again on refresh.
class LanguageSheet : public QWidget {
    Q_OBJECT
public:
    using RowBuilder = std::function<QWidget *(const LangModel &)>;
    LanguageSheet(QList<LangModel> languages, RowBuilder buildRow, QWidget *parent = nullptr);

    void refresh();

private:
    QList<LangModel> _languages;
    RowBuilder _buildRow;
    QVBoxLayout *_column;
    QWidget *_rows = nullptr;
};
