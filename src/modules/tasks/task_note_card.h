#pragma once

#include "shared/utilities/json.h"

#include <QFrame>
#include <QLabel>

class HtmlView;

// One note of a task: its HTML description, who wrote it and when.
class TaskNoteCard : public QFrame {
    Q_OBJECT
public:
    // byName: the writer's name as the screen knows it ("N/A" while unknown).
    TaskNoteCard(const Json::Object &note, const QString &byName, QWidget *parent = nullptr);

    HtmlView *description() const { return _description; }
    QLabel *byLine() const { return _by; }
    QLabel *dateLabel() const { return _date; }
    QLabel *timeLabel() const { return _time; }

private:
    HtmlView *_description;
    QLabel *_by;
    QLabel *_date;
    QLabel *_time;
};
