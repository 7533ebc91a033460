#include "platform/material_icon.h"

#include "app_settings.h"
#include "widgets/text/plain_label.h"

#include <QFile>
#include <QGlyphRun>
#include <QGuiApplication>
#include <QHash>
#include <QPainter>
#include <QRawFont>

namespace {

// The TrueType file is mapped once and drawn from directly: asking the font
// database for the family may pick the packaged WOFF2 copy, whose
// decompression costs about ten milliseconds on the first icon. Mapped, only
// the parts of the file that are drawn from take memory.
class IconFont {
public:
    static IconFont &instance()
    {
        static IconFont font;
        return font;
    }

    // The font at the pixel size; invalid when the file could not be read.
    QRawFont atSize(int size)
    {
        if (!_font.isValid())
            return {};
        auto found = _sizes.find(size);
        if (found == _sizes.end()) {
            QRawFont sized = _font;
            sized.setPixelSize(size);
            found = _sizes.insert(size, sized);
        }
        return *found;
    }

private:
    IconFont() : _file(QString::fromUtf8(AppSettings::materialIconsFont))
    {
        if (!_file.open(QIODevice::ReadOnly))
            return;
        const uchar *mapped = _file.map(0, _file.size());
        if (!mapped)
            return;
        // The font reads the mapped bytes in place; the mapping lives as long as this.
        _font.loadFromData(QByteArray::fromRawData(reinterpret_cast<const char *>(mapped), _file.size()), 24,
                           QFont::PreferDefaultHinting);
    }

    QFile _file;
    QRawFont _font;
    QHash<int, QRawFont> _sizes;
};

// Draws the glyph where centred text of the font would put it; false when the
// file cannot serve it.
bool drawFromFile(QPainter &painter, const QString &glyph, int size)
{
    const QRawFont font = IconFont::instance().atSize(size);
    const QList<quint32> indexes = font.isValid() ? font.glyphIndexesForString(glyph) : QList<quint32>();
    if (indexes.size() != 1 || indexes.first() == 0)
        return false;
    const QList<QPointF> advances = font.advancesForGlyphIndexes(indexes);
    QGlyphRun run;
    run.setRawFont(font);
    run.setGlyphIndexes(indexes);
    run.setPositions({QPointF(0, 0)});
    const qreal lineHeight = font.ascent() + font.descent();
    painter.drawGlyphRun(QPointF((size - advances.first().x()) / 2, (size - lineHeight) / 2 + font.ascent()), run);
    return true;
}

} // namespace

namespace MaterialIcon {

QPixmap pixmap(Glyph glyph, int size, const QColor &color)
{
    const qreal ratio = qApp ? qApp->devicePixelRatio() : 1.0;
    QPixmap image(QSize(size, size) * ratio);
    image.setDevicePixelRatio(ratio);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.setPen(color);
    const char32_t code[] = {glyph};
    const QString text = QString::fromUcs4(code, 1);
    if (!drawFromFile(painter, text, size)) {
        QFont font(QStringLiteral("Material Icons"));
        font.setPixelSize(size);
        painter.setFont(font);
        painter.drawText(QRect(0, 0, size, size), Qt::AlignCenter, text);
    }
    return image;
}

QIcon icon(Glyph glyph, int size, const QColor &color)
{
    return QIcon(pixmap(glyph, size, color));
}

QLabel *label(Glyph glyph, int size, const QColor &color, QWidget *parent)
{
    auto *label = new PlainLabel(parent);
    label->setPixmap(pixmap(glyph, size, color));
    label->setFixedSize(size, size);
    return label;
}

} // namespace MaterialIcon
