#pragma once

#include <QColor>
#include <QCoroTask>
#include <QPointer>
#include <QVariant>
#include <QWidget>

#include <memory>
#include <vector>

// How a route shows its widget: a page fills the navigator and hides the
// routes below it; the other kinds lay a barrier over the routes below and
// place the widget on it.
enum class RouteKind {
    Page,
    Dialog,      // centred
    BottomSheet, // along the bottom edge
    StartDrawer, // along the start edge, full height
    EndDrawer,   // along the end edge, full height
};

struct RouteOptions {
    RouteKind kind = RouteKind::Page;
    // A dialog this share of the navigator's width (0: its own width within Material's limits).
    double widthShare = 0;

    // Whether a press on the barrier or Escape closes a popup route (with no value).
    bool dismissible = true;
    QColor barrierColor = QColor(0, 0, 0, 138);
    // A bottom sheet that may take the whole height, not only 9/16 of it.
    bool scrollControlled = false;
    // Bottom sheets: the height and how it follows a drag.
    struct Sheet {
        // On opening, as a share of the navigator's height; 0: the content's own.
        double height = 0;
        // The shares a drag resizes it between; both 0: its height stays.
        double minHeight = 0;
        double maxHeight = 0;
        // A grab handle on a rounded top above the content.
        bool handle = false;
        // Dragged down by more than half its height, it closes with no value.
        bool dragToClose = false;
    } sheet{};
};

// A stack of routes bound to one area of a window: pages, dialogs, sheets
// and drawers, each closed with a value that the code that opened it awaits.
// A popup holds the keyboard while it is open; closing a route gives the
// keyboard back to where it was when the route opened.
class Navigator : public QWidget {
    Q_OBJECT
public:
    // The strip a sheet's grab handle takes above its content.
    static constexpr int sheetHandleHeight = 24;

    explicit Navigator(QWidget *parent = nullptr);
    ~Navigator() override;

    // The navigator of the context: the nearest one above it, else the
    // application's navigator.
    static Navigator *of(const QObject *context);
    // The window a dialog for the context opens over: the context's own
    // window, else its navigator's; null without either.
    static QWidget *windowOf(QObject *context);
    // The application's navigator, for code without a screen at hand.
    static Navigator *navigatorKey();
    static void setNavigatorKey(Navigator *navigator);

    // Pushes a route holding the widget, which the navigator takes over.
    // Resolves to the value the route is closed with; null when the route is
    // removed in another way.
    QCoro::Task<QVariant> push(QWidget *content, RouteOptions options = {});
    // Pushes a route whose value nobody waits for.
    void open(QWidget *content, RouteOptions options = {});
    // Pushes a page in the place of the top route, which is removed.
    QCoro::Task<QVariant> pushReplacement(QWidget *screen);
    // Pushes a page and removes every other route.
    QCoro::Task<QVariant> pushAndRemoveAll(QWidget *screen);
    // Closes the top route with the value; the first route is never popped.
    void pop(const QVariant &result = {});
    void popUntilFirst();
    // Closes the route of that widget wherever it stands; false when the
    // widget is not a route of this navigator.
    bool close(QWidget *content, const QVariant &result = {});

    int depth() const { return int(_routes.size()); }
    bool canPop() const { return _routes.size() > 1; }
    // The widget of the top route; null when there is none.
    QWidget *top() const;
    QList<QWidget *> routes() const;

signals:
    void routesChanged();

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    struct Route;

    std::shared_ptr<Route> _add(QWidget *content, RouteOptions options);
    void _remove(std::size_t index, const QVariant &result);
    void _layout();
    // Gives the keyboard to the top route: to the widget given when it lies there, else to the route.
    void _focusTop(QWidget *before);

    std::vector<std::shared_ptr<Route>> _routes;
};
