#pragma once

#include "platform/emoji_set.h"

#include <QStringList>
#include <QTimer>
#include <QWidget>

class Navigator;
class QButtonGroup;
class QLabel;
class QLineEdit;
class QStackedWidget;
class QTableView;
class QToolButton;
class EmojiGridModel;

// The emoji panel: the category bar above a grid of emoji, the search bar
// below it, a tab of the recently picked ones kept in the settings store,
// and the skin tones of an emoji on a right click or a press held 500 ms.
class EmojiPicker : public QWidget {
    Q_OBJECT
public:
    struct Config {
        int columns = 10;
        int emojiSize = 28;
        int recentsLimit = 28;
    };
    // The settings key of the recents: the picker's own, read by nothing else.
    static constexpr const char *recentsKey = "emoji_picker_recents";
    static constexpr int recentsTab = 0;

    explicit EmojiPicker(Config config, QWidget *parent = nullptr);
    explicit EmojiPicker(QWidget *parent = nullptr);

    // Opens the picker as a bottom sheet of that height that stays until the user closes it.
    static EmojiPicker *openSheet(Navigator *navigator, int height, Config config);
    static EmojiPicker *openSheet(Navigator *navigator, int height);

    QTableView *grid() const { return _grid; }
    QLineEdit *searchField() const { return _search; }
    QWidget *categoryBar() const { return _bar; }
    QLabel *noRecentsLabel() const { return _noRecents; }
    // The grid's columns and the emoji it shows, in order.
    int columns() const;
    QStringList shown() const;
    QStringList recents() const { return _recents; }
    // 0 the recents, then the groups in order.
    int currentTab() const { return _tab; }
    void selectTab(int tab);
    // The skin tones of the shown emoji (empty when it has none).
    QStringList tonesAt(int position) const;
    // Offers the base and tones of the shown emoji in a popup; null when it has none.
    QWidget *showTones(int position);
    // As a tap on it: the emoji goes first in the recents, then out.
    void pick(const QString &emoji);

signals:
    void emojiSelected(const QString &emoji);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void _show();
    void _saveRecents();
    int _positionAt(const QPoint &viewportPoint) const;

    Config _config;
    EmojiSet::Search _finder;
    QStringList _recents;
    int _tab = 1;
    QWidget *_bar = nullptr;
    QButtonGroup *_tabs = nullptr;
    QStackedWidget *_pages = nullptr;
    QTableView *_grid = nullptr;
    EmojiGridModel *_model = nullptr;
    QLabel *_noRecents = nullptr;
    QLineEdit *_search = nullptr;
    QTimer _longPress;
    int _pressedAt = -1;
    bool _longPressed = false;
};
