#pragma once

#include "shared/utilities/json.h"

#include <QCoroTask>
#include <QString>
#include <QWidget>

#include <functional>

class QPushButton;

// One quote as the quote list holds it: its state and number, the
// recipient, date and total, its service lines and the download of its
// document. It sends no request for the record itself.
class QuoteDetailScreen : public QWidget {
    Q_OBJECT
public:
    // reload: the quote list's page read, handed on to the edit form.
    QuoteDetailScreen(Json::Object quote, std::function<void()> reload, QWidget *parent = nullptr);

    const Json::Object &quote() const { return _quote; }
    QPushButton *downloadButton() const { return _download; }

    // Fetches the quote's document and opens the document page on it.
    QCoro::Task<> _viewQuote(QString id);

private:
    QWidget *_buildDetailContainer(const QString &text, int maxWidth);
    QWidget *_buildServiceList(const Json::Array &services);
    QWidget *_buildServiceCard(const Json::Object &service);

    const Json::Object _quote;
    const std::function<void()> _reload;
    QPushButton *_download = nullptr;
};
