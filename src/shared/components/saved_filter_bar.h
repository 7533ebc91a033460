#pragma once

#include "shared/components/search_field_with_filter.h"
#include "shared/utilities/json.h"

#include <QCoroTask>
#include <QFrame>
#include <QLabel>
#include <QList>
#include <QPointer>
#include <QScrollArea>
#include <QToolButton>

#include <functional>
#include <optional>

class GenericDataFetcher;
class Messenger;
class QHBoxLayout;
class QVariantAnimation;

// One saved filter as a rounded chip: an all-records sign for the filter
// whose "id" is the number 1 and a funnel for the others, the name, the
// "count" in a badge when it is above 0, and a close button on every chip
// but that of "id" 1. The active filter ("active" 1) is drawn filled.
class SavedFilterChip : public QFrame {
    Q_OBJECT
public:
    static constexpr int height = 40;

    SavedFilterChip(Json::Object filter, qsizetype position, QWidget *parent = nullptr);

    const Json::Object &filter() const { return _filter; }
    qsizetype position() const { return _position; }
    QString name() const;
    // A saved filter's "name" as text.
    static QString nameOf(const Json::Object &filter);
    bool isActive() const;
    // The filter of every record: "id" is the number 1.
    bool isAllRecords() const;
    QLabel *countBadge() const { return _count; }       // null without a count above 0
    QToolButton *closeButton() const { return _close; } // null for the filter of every record

signals:
    void tapped();
    void closeRequested();

protected:
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    Json::Object _filter;
    qsizetype _position;
    QLabel *_count = nullptr;
    QToolButton *_close = nullptr;
};

// The tool row of a list with saved filters, scrolling sideways: the list's
// search box when it has one, the button that opens the saved-filter editor
// and one chip per saved filter of the loader, in its order. A chip's tap
// applies its filter; its close button asks before deleting it.
class SavedFilterBar : public QScrollArea {
    Q_OBJECT
public:
    static constexpr int closedSearchWidth = 50;
    static constexpr int openSearchWidth = 300;
    static constexpr int searchResizeMs = 300;

    struct Options {
        // The editor page, slid in from the bottom by the editor button.
        std::function<QWidget *()> editor;
        // Runs once the editor page has closed, whatever its result.
        std::function<void()> afterEditor;
        // Where a refused deletion is told; null: the application's messenger.
        QPointer<Messenger> messenger;
    };

    SavedFilterBar(GenericDataFetcher *loader, Options options, QWidget *parent = nullptr);

    // Draws the chips again when the loader's saved filters changed.
    void refresh();

    // Puts the search box in front of the editor button, in a slot that is
    // 50 pixels wide while closed and 300 while open; null removes it. The
    // bar takes the box over.
    void setSearchBox(QWidget *box);
    QWidget *searchBox() const { return _search; }
    // The list's search over the loader's page: the box stands only while a
    // loaded page has rows and comes back closed and empty; each search hands
    // its rows to the loader and resizes the slot. The fields and the key
    // chosen first apply to a box made anew.
    void showSearch(const QList<SearchFilter> &fields, const QString &selectedKey);
    // Resizes the search slot over 300 ms.
    void setSearchOpen(bool open);
    bool searchOpen() const { return _searchOpen; }
    int searchSlotTargetWidth() const;

    QToolButton *editorButton() const { return _editorButton; }
    QList<SavedFilterChip *> chips() const;

    QCoro::Task<> openEditor();
    // The "Delete Filter" question; Delete hands the filter to the loader and
    // tells a refusal in a red bar, keeping the chip.
    QCoro::Task<> showDeleteFilterDialog(Json::Object filter, qsizetype position);

private:
    void _buildChips();

    QPointer<GenericDataFetcher> _loader;
    Options _options;
    QHBoxLayout *_row;
    QWidget *_searchSlot;
    QPointer<QWidget> _search;
    bool _searchOpen = false;
    QVariantAnimation *_resize;
    QToolButton *_editorButton;
    QList<QPointer<SavedFilterChip>> _chips;
    Json::Array _drawn; // the saved filters the chips show
    bool _built = false;
};
