/*
 * Builds two dark bars on one shared row of back arrow and stretching title, and gives each arrow
 * its own effect. The details bar swaps its whole route for a newly built screen, while the form
 * bar just closes its route. Both end the row with as much width as the arrow's side asks for,
 * which balances the title.
 */
#include "shared/components/app_bars/details_app_bar.h"

#include "platform/navigator.h"
#include "platform/start_edge.h"
#include "shared/components/app_bars/app_bar_parts.h"
#include "shared/components/navigation.h"

using namespace AppBarParts;

namespace {

// Back arrow, centred title and the room for the action on the end side.
QToolButton *buildDarkBar(QWidget *owner, const QString &title, QHBoxLayout **row)
{
    // Must come first, as it fills the row pointer that the next steps use.
    bar(owner, ColorManager::mainColorDark, toolbarHeight, row);
    QToolButton *back = addLeading(*row, 50, {16, 8, 0, 8}, backArrow());
    QLabel *label = centredTitle(title);
    label->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    (*row)->addWidget(label, 1);
    return back;
}

} // namespace

DetailsAppBar::DetailsAppBar(std::function<QWidget *()> editScreen, std::function<QWidget *()> backTarget,
                             const QString &title, std::optional<bool> showEdit, QWidget *parent)
    : QWidget(parent), _editScreen(std::move(editScreen)), _backTarget(std::move(backTarget))
{
    QHBoxLayout *row = nullptr;
    QToolButton *back = buildDarkBar(this, title, &row);
    connect(back, &QToolButton::clicked, this, &DetailsAppBar::_replaceRoute);
    auto *end = new QWidget;
    // Matches the 50 asked for on the back side, and stays in the row even without the edit icon,
    // so the title doesn't shift.
    end->setFixedWidth(50);
    auto *endRow = new QHBoxLayout(end);
    setStartEndMargins(endRow, 0, 0, 16, 0);
    if (showEdit.value_or(true)) {
        endRow->addStretch();
        QToolButton *edit = iconButton(
            QStringLiteral("edit"), QStringLiteral("assets/icons/duotone-icons/communication/write.svg"), 24, {30, 30});
        connect(edit, &QToolButton::clicked, this, [this] { navigateTo(this, _editScreen()); });
        endRow->addWidget(edit);
    }
    row->addWidget(end);
}

void DetailsAppBar::_replaceRoute()
{
    // Both lookups start from this bar, so they are done before the route changes; if either finds
    // nothing, back does nothing.
    Navigator *navigator = Navigator::of(this);
    QWidget *route = routeOf(this);
    if (!navigator || !route)
        return;
    // The target is built from a member of this bar, so it must be opened before the bar's own
    // route is closed.
    navigator->open(_backTarget());
    navigator->close(route);
}

EditAppBar::EditAppBar(const QString &title, QWidget *parent) : QWidget(parent)
{
    QHBoxLayout *row = nullptr;
    QToolButton *back = buildDarkBar(this, title, &row);
    connect(back, &QToolButton::clicked, this, [this] { closeRouteOf(this); });
    // Keeps the title centred.
    row->addSpacing(50);
}
