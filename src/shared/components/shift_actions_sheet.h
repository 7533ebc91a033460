#pragma once

#include "Api/api_client.h"

#include <QCoroTask>
#include <QLabel>
#include <QPushButton>
#include <QUrl>
#include <QVBoxLayout>
#include <QWidget>

// The addresses and token of the shift calls, fixed when the sheet opens.
struct ShiftEndpoints {
    QUrl status;
    QUrl startShift;
    QUrl startBreak;
    QUrl endBreak;
    QUrl endShift;
    QString token;

    // From the stored "link" and "token".
    static ShiftEndpoints fromStore();
};

// The bottom sheet of the shift actions: asks the server once per opening
// which actions are allowed and offers the four of them.
class ShiftActionsSheet : public QWidget {
    Q_OBJECT
public:
    enum class Phase { Loading, LoadError, StatusFailed, Ready };

    explicit ShiftActionsSheet(ShiftEndpoints endpoints, QWidget *parent = nullptr);

    Phase phase() const { return _phase; }
    // The rows in their order: "Start Shift", "Start Break", "Stop Break", "Stop Shift".
    QList<QPushButton *> rows() const { return _rows; }

    // The height of the four rows from the start, whatever shows.
    QSize sizeHint() const override;
    bool hasHeightForWidth() const override { return false; }

signals:
    // The status answer has been shown.
    void statusSettled();
    // An action's answer has been reported.
    void actionFinished();

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    struct Action {
        QString label;
        char32_t glyph;
        const char *flag;
        QUrl ShiftEndpoints::*url;
        bool sendsBreak;
    };
    static const QList<Action> &_actions();

    QCoro::Task<> _loadStatus();
    void _showStatus(const ApiResponse &response);
    void _showMessage(const QString &text);
    QPushButton *_buildRow(const Action &action, bool enabled);
    QCoro::Task<> _perform(Action action);

    ShiftEndpoints _endpoints;
    Phase _phase = Phase::Loading;
    QVBoxLayout *_content;
    QList<QPushButton *> _rows;
};
