#pragma once

#include "shared/utilities/json.h"

#include <QComboBox>
#include <QLineEdit>
#include <QList>
#include <QString>
#include <QToolButton>
#include <QWidget>

#include <functional>

class QVariantAnimation;

// One searchable field of the rows: its key and the label the menu shows.
struct SearchFilter {
    QString key;
    QString label;
};

// A list screen's search box over the rows it holds: a search icon that opens
// into a text field with a menu of the field to search; every search hands
// the matching rows and the open flag to the callback.
class SearchFieldWithFilter : public QWidget {
    Q_OBJECT
public:
    using SearchCallback = std::function<void(const Json::Array &rows, bool open)>;

    SearchFieldWithFilter(Json::Array items, QList<SearchFilter> filters, QString selectedKey, SearchCallback onSearch,
                          QWidget *parent = nullptr);

    // The screen's rebuild: the next searches run over these rows. The menu
    // and the searched field stay as they were first given.
    void setItems(Json::Array items);

    // The rows whose value under the key, as lower-case text, contains the
    // lower-case text; a missing or null value is the empty text.
    static Json::Array search(const Json::Array &items, const QString &key, const QString &text);

    bool isOpen() const { return _open; }
    QString selectedFilterKey() const { return _selectedFilterKey; }
    const QList<SearchFilter> &filters() const { return _filters; }
    const Json::Array &lastResult() const { return _lastResult; }
    QToolButton *searchButton() const { return _searchButton; }
    QLineEdit *searchField() const { return _field; }
    QComboBox *filterMenu() const { return _menu; }
    QToolButton *closeButton() const { return _closeButton; }

protected:
    void changeEvent(QEvent *event) override;

private:
    void _performSearch(const QString &text);
    void _keepTextClearOfEndControls();
    void _ensureSelectedKeyExists();
    QString _getFilterLabel(const QString &key) const;
    void _openField();
    void _close();
    void _fillMenu();
    void _showLook(QWidget *look);

    Json::Array _items;
    QList<SearchFilter> _filters;
    QString _selectedFilterKey;
    bool _open = false;
    Json::Array _lastResult;
    SearchCallback _onSearch;

    QToolButton *_searchButton = nullptr;
    QWidget *_openLook = nullptr;
    QLineEdit *_field = nullptr;
    QComboBox *_menu = nullptr;
    QToolButton *_closeButton = nullptr;
    QVariantAnimation *_grow = nullptr;
};
