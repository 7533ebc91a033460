#pragma once

#include "layout/cubit/states.h"
#include "shared/utilities/json.h"
#include "shared/utilities/result.h"

#include <QObject>
#include <QString>

#include <QCoroTask>

#include <memory>

// Loads the notes of one task and keeps them; one state per step.
class CubitApp : public QObject {
    Q_OBJECT
public:
    using State = std::shared_ptr<const LayoutCubit::AppStates>;

    // Reads the server address from the stored "link".
    explicit CubitApp(QObject *parent = nullptr);

    const State &state() const { return _state; }
    // The rows of the latest loaded page, as the server sent them.
    const Json::Array &notes() const { return _notes; }
    bool isLoading() const { return _loading; }
    qint64 lastPage() const { return _lastPage; }

    // Loads the first page of the task's notes in place of the rows held.
    // Does nothing while a load runs or after an answer with "last_page" below 1.
    // Every failure ends the load (the next call may start one), emits the
    // error state and is returned.
    QCoro::Task<Status> fetchNotes(qint64 taskId);

signals:
    void stateChanged(const CubitApp::State &state);

private:
    void _emit(State state);
    Status _fail(const QString &why);

    QString _api; // "link" followed by "api/"; empty when no link is stored
    bool _loading = false;
    qint64 _lastPage = 1;
    Json::Array _notes;
    State _state;
};
