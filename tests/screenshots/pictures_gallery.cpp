/*
 * Lays out the files under the :/assets resource folder, then a fixed list of icon font glyphs, as
 * captioned tiles in a grid of twelve columns. A running index gives each tile its cell, and it is
 * rounded up between the two groups so that the glyphs start on a fresh row.
 */
#include "pictures_gallery.h"

#include "platform/material_icon.h"
#include "platform/tinted_picture.h"
#include "shared/network/color_manager.h"

#include <QDirIterator>
#include <QGridLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace {

// The box comes back without a parent; the grid it is added to takes ownership.
QWidget *tile(const QPixmap &picture, const QString &name)
{
    auto *box = new QWidget;
    auto *column = new QVBoxLayout(box);
    column->setContentsMargins(4, 4, 4, 4);
    auto *shown = new QLabel;
    shown->setPixmap(picture);
    shown->setAlignment(Qt::AlignCenter);
    column->addWidget(shown);
    auto *label = new QLabel(name);
    label->setAlignment(Qt::AlignCenter);
    label->setWordWrap(true);
    QFont font = label->font();
    font.setPixelSize(9);
    label->setFont(font);
    column->addWidget(label);
    return box;
}

} // namespace

std::unique_ptr<QWidget> picturesGallery(ScreenshotContext &context)
{
    auto page = std::make_unique<QWidget>();
    if (context.language == QLatin1String("ar"))
        page->setLayoutDirection(Qt::RightToLeft);
    page->setAutoFillBackground(true);
    auto *grid = new QGridLayout(page.get());
    constexpr int columns = 12;
    int index = 0;
    // Row and column both come from the index: tile 25 lands in row 2, column 1.
    const auto add = [&](QWidget *widget) {
        grid->addWidget(widget, index / columns, index % columns);
        ++index;
    };
    // Icons in the main colour as the menus tint them; pictures in their own colours.
    QStringList assets;
    QDirIterator files(QStringLiteral(":/assets"), QDir::Files, QDirIterator::Subdirectories);
    while (files.hasNext())
        assets.append(files.next().mid(2));
    // QDirIterator promises no order, so sorting keeps each tile in the same cell from run to run,
    // which a pixel comparison needs.
    assets.sort();
    for (const QString &asset : assets) {
        const bool picture =
            asset.startsWith(QLatin1String("assets/images/")) || asset.contains(QLatin1String("Leave-"));
        // Only the images folder gets the large size. A "Leave-" file elsewhere keeps its own
        // colours too, but at icon size.
        const QSize size = asset.startsWith(QLatin1String("assets/images/")) ? QSize(96, 64) : QSize(32, 32);
        add(tile(tintedPicture(asset, size, picture ? QColor() : ColorManager::mainColor),
                 asset.section(QLatin1Char('/'), -1)));
    }
    const QList<QPair<MaterialIcon::Glyph, const char *>> glyphs{
        {MaterialIcon::add, "add"},
        {MaterialIcon::calendarToday, "calendar_today"},
        {MaterialIcon::group, "group"},
        {MaterialIcon::groupAdd, "group_add"},
        {MaterialIcon::people, "people"},
        {MaterialIcon::insertDriveFile, "insert_drive_file"},
        {MaterialIcon::description, "description"},
        {MaterialIcon::fileUpload, "file_upload"},
        {MaterialIcon::mic, "mic"},
        {MaterialIcon::schedule, "schedule"},
        {MaterialIcon::warning, "warning"},
        {MaterialIcon::send, "send"},
        {MaterialIcon::cancel, "cancel"},
        {MaterialIcon::stop, "stop"},
        {MaterialIcon::searchOff, "search_off"},
        {MaterialIcon::reply, "reply"},
        {MaterialIcon::repeat, "repeat"},
        {MaterialIcon::receipt, "receipt"},
        {MaterialIcon::language, "language"},
    };
    // Rounds up to a multiple of twelve: 30 becomes 41 / 12 * 12 = 36, while 36 stays 36 and
    // leaves no blank row.
    index = (index + columns - 1) / columns * columns;
    for (const auto &[glyph, name] : glyphs)
        add(tile(MaterialIcon::pixmap(glyph, 28, ColorManager::mainColorDark), QString::fromLatin1(name)));
    // The stretch goes to a row below the last tile. With the glyphs starting at 36, the 19 of
    // them end with index 55, so row 4 is the last used and row 5 stretches.
    grid->setRowStretch(index / columns + 1, 1);
    return page;
}
