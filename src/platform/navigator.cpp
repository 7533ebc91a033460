/*
 * Keeps a stack of routes as child widgets of one area and lets coroutines wait for the value a
 * route closes with. Opening goes through _add, which wraps popup content in a barrier layer,
 * stacks it, lays everything out and moves the keyboard there. Closing goes through _remove, which
 * takes the route off, hands the keyboard back and sets the result that the push methods await. A
 * popup layer never removes itself but calls back into close. The destructor bypasses _remove and
 * resolves the remaining routes with an empty value.
 */
#include "platform/navigator.h"

#include "shared/local/box_await.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

#include <algorithm>
#include <utility>

namespace {

// The QPointer turns null by itself when the navigator is destroyed, so navigatorKey returns null
// then and not a dangling pointer.
QPointer<Navigator> &applicationNavigator()
{
    static QPointer<Navigator> navigator;
    return navigator;
}

// Dialogs keep this far from the edges and stay within Material's widths.
constexpr int dialogInsetX = 40;
constexpr int dialogInsetY = 24;
constexpr int dialogMinWidth = 280;
constexpr int dialogMaxWidth = 560;
constexpr int sheetMaxWidth = 640;
constexpr int drawerWidth = 304;
constexpr int drawerEdgeGap = 56;

constexpr int sheetRadius = 20;
constexpr QRgb handleColor = 0xFFE0E0E0;

// The barrier of a popup route and the place of its widget on it. A bottom
// sheet may carry a grab handle, follow drags between its heights and close
// when dragged down.
class PopupLayer : public QWidget {
public:
    // The content becomes a child of the layer, so deleting the layer deletes the content too.
    PopupLayer(QWidget *content, RouteOptions options, std::function<void()> dismiss, QWidget *parent)
        : QWidget(parent), _content(content), _options(options), _dismiss(std::move(dismiss))
    {
        setAttribute(Qt::WA_NoSystemBackground);
        setFocusPolicy(Qt::StrongFocus);
        content->setParent(this);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.fillRect(rect(), _options.barrierColor);
        if (!_isSheet() || !_options.sheet.handle || !_content)
            return;
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(_content->palette().color(QPalette::Window));
        // The rectangle reaches 20 pixels below the sheet, so its lower rounded corners fall
        // outside the layer and only the top looks rounded.
        painter.drawRoundedRect(QRectF(_sheet).adjusted(0, 0, 0, sheetRadius), sheetRadius, sheetRadius);
        painter.setBrush(QColor::fromRgba(handleColor));
        painter.drawRoundedRect(QRectF(_sheet.center().x() - 20, _sheet.top() + 10, 40, 4), 2, 2);
    }

    void resizeEvent(QResizeEvent *) override { _place(); }

    void mousePressEvent(QMouseEvent *event) override
    {
        const QPoint at = event->position().toPoint();
        // The sheet's rectangle includes the handle strip, so a press on the handle starts a drag
        // and does not count as a press outside.
        if (_isSheet() && _draggable() && _sheet.contains(at)) {
            _dragging = true;
            _pressY = at.y();
            _pressHeight = _sheet.height();
        } else if (_options.dismissible && _content && !_placed().contains(at)) {
            _dismiss();
        }
        // Accepted even when nothing happened, or the press would travel on to the navigator
        // behind the barrier.
        event->accept();
    }

    void mouseMoveEvent(QMouseEvent *event) override
    {
        if (!_dragging)
            return;
        const int down = int(event->position().y()) - _pressY;
        const int wanted = _pressHeight - down;
        // A downward drag first shrinks the sheet to its lowest height; only the rest pulls it
        // below its place. In a layer 800 high with minHeight 0.25, a 400-pixel sheet dragged down
        // by 250 wants 150: its height stops at 200 and _drop becomes 50.
        if (_resizable()) {
            const int lowest = int(_options.sheet.minHeight * height());
            const int highest = std::max(lowest, int(_options.sheet.maxHeight * height()));
            _share = double(std::clamp(wanted, lowest, highest)) / std::max(1, height());
            _drop = std::max(0, lowest - wanted);
        } else {
            _drop = std::max(0, down);
        }
        // Without dragToClose the sheet stops at its lowest height, and the release handler never
        // sees a pull large enough to dismiss it.
        if (!_options.sheet.dragToClose)
            _drop = 0;
        _place();
        event->accept();
    }

    void mouseReleaseEvent(QMouseEvent *event) override
    {
        event->accept();
        if (!std::exchange(_dragging, false))
            return;
        // The height is the one the drag has left: a sheet shrunk to 200 closes once it is pulled
        // more than 100 below its place.
        if (_drop > _sheet.height() / 2) {
            _dismiss();
            return;
        }
        // Only the pull is undone; _share stays, so a resized sheet keeps its new height.
        _drop = 0;
        _place();
    }

    // The keyboard stays on the popup, also when the widget holding it is
    // hidden: what lies under the barrier takes no keys.
    bool focusNextPrevChild(bool next) override
    {
        QWidget *from = QApplication::focusWidget();
        if (!isVisible() || !from || (from != this && !isAncestorOf(from)))
            return QWidget::focusNextPrevChild(next);
        // The focus chain is a ring through the whole window, so the walk ends on coming back to
        // its start. Widgets outside the layer are passed over.
        for (QWidget *widget = next ? from->nextInFocusChain() : from->previousInFocusChain(); widget != from;
             widget = next ? widget->nextInFocusChain() : widget->previousInFocusChain()) {
            if (widget != this && isAncestorOf(widget) && widget->isVisible() && widget->isEnabled() &&
                (widget->focusPolicy() & Qt::TabFocus)) {
                widget->setFocus(next ? Qt::TabFocusReason : Qt::BacktabFocusReason);
                return true;
            }
        }
        // With no other widget to go to, the layer takes the keyboard itself. Returning true tells
        // Qt that the move is done.
        setFocus(Qt::OtherFocusReason);
        return true;
    }

    void keyPressEvent(QKeyEvent *event) override
    {
        if (event->key() == Qt::Key_Escape && _options.dismissible)
            _dismiss();
        // Keys that the content left unhandled end here and do not reach the navigator or its
        // parents.
        event->accept();
    }

private:
    bool _isSheet() const { return _options.kind == RouteKind::BottomSheet; }
    bool _resizable() const { return _options.sheet.maxHeight > 0; }
    bool _draggable() const { return _resizable() || _options.sheet.dragToClose; }
    int _handleHeight() const { return _options.sheet.handle ? Navigator::sheetHandleHeight : 0; }
    // A press outside of it closes a dismissible route.
    QRect _placed() const { return _isSheet() ? _sheet : _content->geometry(); }

    int _heightFor(int width) const
    {
        return _content->hasHeightForWidth() ? _content->heightForWidth(width) : _content->sizeHint().height();
    }

    int _sheetHeight(int width) const
    {
        // The first source that applies wins: the share set on opening or by a drag, then the
        // height in the options, then the content's own height plus the handle. Without
        // scrollControlled the last is capped at 9/16 of the layer, 450 of 800 pixels.
        const int area = height();
        if (_share >= 0)
            return int(_share * area);
        if (_options.sheet.height > 0)
            return int(_options.sheet.height * area);
        return std::min(_heightFor(width) + _handleHeight(), _options.scrollControlled ? area : area * 9 / 16);
    }

    void _place()
    {
        if (!_content)
            return;
        const QRect area = rect();
        const QSize hint = _content->sizeHint();
        QRect place;
        switch (_options.kind) {
        case RouteKind::Dialog: {
            // The limits give way in a narrow area: at 300 pixels wide, maxWidth is 220, and the
            // lower bound falls from 280 to 220 with it, because std::clamp needs its bounds in
            // order. A widthShare skips these limits.
            const int maxWidth = std::max(0, std::min(dialogMaxWidth, area.width() - 2 * dialogInsetX));
            const int width = _options.widthShare > 0
                                  ? int(area.width() * std::min(_options.widthShare, 1.0))
                                  : std::clamp(hint.width(), std::min(dialogMinWidth, maxWidth), maxWidth);
            const int height = std::min(_heightFor(width), area.height() - 2 * dialogInsetY);
            place = QRect(0, 0, width, height);
            place.moveCenter(area.center());
            break;
        }
        case RouteKind::BottomSheet: {
            const int width = std::min(area.width(), sheetMaxWidth);
            // The opening height is turned into a share once, so the sheet keeps its proportion
            // when the window is resized. A layer without height has to wait, as the share is a
            // division by that height.
            if (_share < 0 && _resizable() && area.height() > 0) {
                // Opens within its drag range.
                const double opening = double(_sheetHeight(width)) / area.height();
                _share = std::clamp(opening, _options.sheet.minHeight,
                                    std::max(_options.sheet.minHeight, _options.sheet.maxHeight));
            }
            const int height = _sheetHeight(width);
            _sheet = QRect((area.width() - width) / 2, area.height() - height + _drop, width, height);
            place = _sheet.adjusted(0, _handleHeight(), 0, 0);
            // The handle and the rounded top are painted by the layer, so moving the content alone
            // would leave them at the old place.
            update();
            break;
        }
        case RouteKind::StartDrawer:
        case RouteKind::EndDrawer: {
            // A strip of 56 pixels stays free beside the drawer, where a press can dismiss it: an
            // area 320 wide leaves at most 264.
            const int width = std::min(hint.width() > 0 ? hint.width() : drawerWidth, area.width() - drawerEdgeGap);
            // The start side is the left one only in a left-to-right layout; comparing the two
            // conditions mirrors both drawers otherwise.
            const bool left = (_options.kind == RouteKind::StartDrawer) == (layoutDirection() == Qt::LeftToRight);
            place = QRect(left ? 0 : area.width() - width, 0, width, area.height());
            break;
        }
        case RouteKind::Page: place = area; break;
        }
        _content->setGeometry(place);
    }

    QPointer<QWidget> _content;
    RouteOptions _options;
    std::function<void()> _dismiss;
    // A sheet's place, its handle included.
    QRect _sheet;
    // A resizable sheet's height as a share of the layer's; below 0 until first placed.
    double _share = -1;
    // How far a drag has pulled the sheet below its place.
    int _drop = 0;
    bool _dragging = false;
    int _pressY = 0;
    int _pressHeight = 0;
};

} // namespace

// An entry of the stack, shared so that it can still be used after leaving _routes. For a page,
// content and frame are the same widget.
struct Navigator::Route {
    QPointer<QWidget> content;
    RouteOptions options;
    // The widget the navigator lays out: the content of a page, the layer of a popup.
    QPointer<QWidget> frame;
    BoxAwait::Shared<QVariant> result;
    // Where the keyboard was when the route opened; it goes back there when the route closes.
    QPointer<QWidget> focusBefore;
};

Navigator::Navigator(QWidget *parent) : QWidget(parent) {}

Navigator::~Navigator()
{
    // The widgets go with the navigator; whoever awaits a route gets nothing.
    for (const std::shared_ptr<Route> &route : std::exchange(_routes, {})) {
        // The child widgets are deleted by the base class after _routes is gone, so a destroyed
        // handler still connected would work on a dead list.
        if (route->content)
            disconnect(route->content, &QObject::destroyed, this, nullptr);
        route->result.set(QVariant());
    }
}

Navigator *Navigator::of(const QObject *context)
{
    // The search starts with the context itself, so a navigator finds itself; a null context goes
    // straight to the application's navigator, which may be null.
    for (const QObject *object = context; object; object = object->parent()) {
        if (auto *navigator = qobject_cast<Navigator *>(const_cast<QObject *>(object)))
            return navigator;
    }
    return navigatorKey();
}

QWidget *Navigator::windowOf(QObject *context)
{
    if (auto *widget = qobject_cast<QWidget *>(context))
        return widget->window();
    Navigator *navigator = of(context);
    return navigator ? navigator->window() : nullptr;
}

Navigator *Navigator::navigatorKey()
{
    return applicationNavigator();
}

void Navigator::setNavigatorKey(Navigator *navigator)
{
    applicationNavigator() = navigator;
}

std::shared_ptr<Navigator::Route> Navigator::_add(QWidget *content, RouteOptions options)
{
    auto route = std::make_shared<Route>();
    route->content = content;
    route->options = options;
    // Read before the new frame takes the keyboard, or it would name a widget of the new route.
    route->focusBefore = QApplication::focusWidget();
    if (options.kind == RouteKind::Page) {
        content->setParent(this);
        route->frame = content;
    } else {
        route->frame = new PopupLayer(
            content, options, [this, content] { close(content); }, this);
    }
    // A route whose widget is deleted by someone else is gone.
    connect(content, &QObject::destroyed, this, [this, raw = route.get()] {
        // The route is found by its address because the QPointer to the content is already null
        // when destroyed is emitted.
        for (std::size_t index = 0; index < _routes.size(); ++index) {
            if (_routes[index].get() == raw) {
                _remove(index, QVariant());
                return;
            }
        }
    });
    _routes.push_back(route);
    _layout();
    // Comes after _layout, since hiding the page that holds the keyboard makes Qt move the focus
    // on its own.
    route->frame->setFocus(Qt::OtherFocusReason);
    emit routesChanged();
    return route;
}

QCoro::Task<QVariant> Navigator::push(QWidget *content, RouteOptions options)
{
    // A QCoro task starts running when called, so the route opens at once and awaiting the task
    // only fetches the value.
    const BoxAwait::Shared<QVariant> result = _add(content, options)->result;
    co_return co_await result;
}

void Navigator::open(QWidget *content, RouteOptions options)
{
    _add(content, options);
}

QCoro::Task<QVariant> Navigator::pushReplacement(QWidget *screen)
{
    // Counted before the push, so that replaced - 1 is the old top: with three routes the new page
    // lands at index 3 and index 2 is removed. An empty stack has nothing to replace.
    const std::size_t replaced = _routes.size();
    const BoxAwait::Shared<QVariant> result = _add(screen, {})->result;
    if (replaced > 0)
        _remove(replaced - 1, QVariant());
    co_return co_await result;
}

QCoro::Task<QVariant> Navigator::pushAndRemoveAll(QWidget *screen)
{
    const BoxAwait::Shared<QVariant> result = _add(screen, {})->result;
    while (_routes.size() > 1)
        _remove(0, QVariant());
    co_return co_await result;
}

void Navigator::_remove(std::size_t index, const QVariant &result)
{
    // This copy keeps the route alive once it is erased from the stack.
    const std::shared_ptr<Route> route = _routes[index];
    _routes.erase(_routes.begin() + std::ptrdiff_t(index));
    if (route->content)
        disconnect(route->content, &QObject::destroyed, this, nullptr);
    QWidget *focused = QApplication::focusWidget();
    // Asked before _layout can move the focus. Closing a route that does not hold the keyboard
    // leaves the focus where it is.
    const bool heldFocus = route->frame && focused && (focused == route->frame || route->frame->isAncestorOf(focused));
    // Uncovered routes must be visible again before _focusTop, which hands the keyboard back only
    // to a visible widget.
    _layout();
    if (heldFocus)
        _focusTop(route->focusBefore);
    // Later: the route may be closed from a handler of its own widget.
    if (route->frame) {
        route->frame->hide();
        route->frame->deleteLater();
    }
    route->result.set(result);
    emit routesChanged();
}

void Navigator::pop(const QVariant &result)
{
    // With a single route this does nothing, and whoever awaits that route goes on waiting.
    if (canPop())
        _remove(_routes.size() - 1, result);
}

void Navigator::popUntilFirst()
{
    while (canPop())
        _remove(_routes.size() - 1, QVariant());
}

bool Navigator::close(QWidget *content, const QVariant &result)
{
    for (std::size_t index = 0; index < _routes.size(); ++index) {
        if (_routes[index]->content == content) {
            // Unlike pop, this also removes the first route and can leave the stack empty.
            _remove(index, result);
            return true;
        }
    }
    return false;
}

void Navigator::_focusTop(QWidget *before)
{
    QWidget *top = _routes.empty() ? nullptr : _routes.back()->frame.data();
    if (!top)
        return;
    // A widget outside the top route is refused even if visible, because it may lie under the
    // barrier of another popup.
    if (before && before->isVisible() && (before == top || top->isAncestorOf(before)))
        before->setFocus(Qt::OtherFocusReason);
    else
        top->setFocus(Qt::OtherFocusReason);
}

QWidget *Navigator::top() const
{
    return _routes.empty() ? nullptr : _routes.back()->content.data();
}

QList<QWidget *> Navigator::routes() const
{
    QList<QWidget *> widgets;
    for (const std::shared_ptr<Route> &route : _routes)
        widgets.append(route->content);
    return widgets;
}

void Navigator::resizeEvent(QResizeEvent *)
{
    _layout();
}

// The top page and the popups above it show; everything below that page is hidden.
void Navigator::_layout()
{
    // For a page, a dialog, a second page and a sheet this becomes 2, so the first page and its
    // dialog are hidden. Without a page it stays 0 and everything shows.
    std::size_t firstShown = 0;
    for (std::size_t index = _routes.size(); index-- > 0;) {
        if (_routes[index]->options.kind == RouteKind::Page) {
            firstShown = index;
            break;
        }
    }
    for (std::size_t index = 0; index < _routes.size(); ++index) {
        QWidget *frame = _routes[index]->frame;
        if (!frame)
            continue;
        frame->setGeometry(rect());
        frame->setVisible(index >= firstShown);
        // Raising in stack order leaves the last route on top.
        frame->raise();
    }
}
