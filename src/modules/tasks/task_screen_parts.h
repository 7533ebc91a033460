#pragma once

#include "shared/utilities/json.h"

#include <QFont>
#include <QFrame>
#include <QLabel>
#include <QScrollArea>
#include <QToolButton>

class QHBoxLayout;
class QVBoxLayout;

// Widgets the task details screens share: the title and description boxes,
// the attribute columns, the section headers with their "+", a card's label and value.
namespace TaskScreenParts {

QString translated(const char *key);
// A plain text label at the leading edge, wrapping.
QLabel *text(const QString &content, int size, QFont::Weight weight, const char *name);
// A grey label over a value, from a translated key.
QLabel *caption(const char *key);
// A rounded pill of the text.
QLabel *badge(const QString &content, const char *name);
QScrollArea *scrolling(QWidget *content, const char *name);

// The task's "title" in a bordered box.
QLabel *titleBox(const Json::Object &task);
// The translated "details" heading.
QLabel *detailsHeading();
// The task's "description" as HTML in a box at least 300 high.
QFrame *descriptionBox(const Json::Object &task);

// The three attribute columns: state on a badge, priority and type under
// typeLabelKey; due date and the last-updated text; the creator (its value line, given
// back in byValue, only when "by" is there) and the owners text.
QHBoxLayout *attributeColumns(const Json::Object &task, const char *typeLabelKey, const QString &lastUpdated,
                              const QString &owners, QLabel **byValue);

// A bold heading at the start and a "+" button at the end; the button is given back.
QHBoxLayout *sectionHeader(const QString &title, const char *headingName, const char *buttonName, QToolButton **button);

// A small label above its value, the value on one line cut with an ellipsis.
QWidget *_buildMobileAttributes(const QString &label, const QString &value, const QColor &color);

} // namespace TaskScreenParts
