#pragma once

#include "modules/reports/faq_model.h"
#include "platform/titled_page.h"

#include <QCoroTask>
#include <QList>
#include <QPointer>

// The organisation's frequently asked questions, first page from the server;
// a user with the role "Customer" sees only the entries meant for customers.
class FAQScreen : public TitledPage {
    Q_OBJECT
public:
    explicit FAQScreen(QWidget *parent = nullptr);

    // The entries to show: the server's list (filtered for customers), the
    // fallback entry when the server answers without a list, or why it failed.
    static QCoro::Task<Result<QList<FAQ>>> fetchAllFAQDetails();

signals:
    // The fetch has ended and its outcome is on the screen.
    void loaded();

private:
    QCoro::Task<> _load();
    void _show(const Result<QList<FAQ>> &result);

    QWidget *_content = nullptr;
};

// The entries one under another, each with its question in a tinted header
// and, while expanded (as every entry starts), its answer and images.
class FAQList : public QWidget {
    Q_OBJECT
public:
    explicit FAQList(QList<FAQ> entries, QWidget *parent = nullptr);

    bool isExpanded(int index) const { return _expanded.value(index); }

private:
    void _toggle(int index);
    void _apply(int index);
    QCoro::Task<> _loadImage(QString url, QPointer<QLabel> target);

    QList<FAQ> _entries;
    QList<bool> _expanded;
    QList<QWidget *> _details;
    QList<QToolButton *> _arrows;
    QString _storage;
};
