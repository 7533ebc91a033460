/*
 * Builds three message widgets: an empty list's message with an optional create button, a grey
 * line for an empty section, and a loading card. The first loads and tints its picture before its
 * layout is put together, then adds the sentence and, with the flag, the button. A click on that
 * button looks up the Navigator and opens a screen made at that moment. The other two are fixed
 * once constructed.
 */
#include "modules/messages_errors/message_no_data_screen.h"

#include "core/translations/app_translations.h"
#include "platform/navigator.h"
#include "platform/progress_circle.h"
#include "shared/network/color_manager.h"
#include "widgets/text/plain_label.h"

#include <QCoreApplication>
#include <QDir>
#include <QFrame>
#include <QGraphicsDropShadowEffect>
#include <QImageReader>
#include <QPainter>
#include <QSvgRenderer>
#include <QVBoxLayout>

namespace {

constexpr int pictureHeight = 120;

// Writes #AARRGGBB, a form Qt style sheets accept, so transparency survives: black with alpha 60
// becomes "#3c000000". The plain name() would drop the alpha.
QString css(const QColor &color)
{
    return color.name(QColor::HexArgb);
}

QFont dmSans(int size, int weight)
{
    QFont font(QStringLiteral("DMSans"));
    font.setPixelSize(size);
    font.setWeight(QFont::Weight(weight));
    return font;
}

// Absolute paths and Qt resource paths, which start with a colon, pass unchanged. Others are
// joined to the executable's folder, so the result does not depend on the working directory.
QString resolved(const QString &path)
{
    if (QDir::isAbsolutePath(path) || path.startsWith(QLatin1Char(':')))
        return path;
    return QCoreApplication::applicationDirPath() + QLatin1Char('/') + path;
}

QPixmap tinted(const QImage &image, const QColor &tint)
{
    QImage out = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&out);
    // SourceIn keeps the picture's alpha and replaces its colours with the tint, so soft edges
    // stay soft. An image without transparency therefore becomes a solid rectangle of the tint.
    painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
    painter.fillRect(out.rect(), tint);
    painter.end();
    return QPixmap::fromImage(out);
}

} // namespace

QPixmap MessageNoDataScreen::tintedPicture(const QString &path, const QColor &tint)
{
    const QString file = resolved(path);
    QSvgRenderer vector;
    // An SVG that fails to load or is not valid falls through to the raster attempt below.
    if (file.endsWith(QLatin1String(".svg"), Qt::CaseInsensitive) && vector.load(file) && vector.isValid()) {
        // An SVG without a usable size counts as square, which also avoids dividing by a zero
        // height.
        const QSizeF natural = vector.defaultSize().isEmpty() ? QSizeF(1, 1) : QSizeF(vector.defaultSize());
        // The width follows the proportions: 48 by 24 gives 240 by 120. Very narrow drawings keep
        // at least one pixel, since an image of width 0 would be null.
        const QSize size(std::max(1, int(natural.width() / natural.height() * pictureHeight)), pictureHeight);
        QImage image(size, QImage::Format_ARGB32_Premultiplied);
        // A new QImage holds undefined pixels, and the tint step depends on their alpha, so it
        // must be cleared before rendering.
        image.fill(Qt::transparent);
        QPainter painter(&image);
        vector.render(&painter);
        painter.end();
        return tinted(image, tint);
    }
    const QImage raster(file);
    // A null pixmap tells the caller that the file could not be read either way.
    if (raster.isNull())
        return {};
    return tinted(raster.scaledToHeight(pictureHeight, Qt::SmoothTransformation), tint);
}

// The equal stretches at the top and bottom of the column centre the content vertically.
// createScreen is only stored for the button; without the flag it is dropped unused.
MessageNoDataScreen::MessageNoDataScreen(QString image, std::function<QWidget *()> createScreen, QString entityWord,
                                         bool showButton, QWidget *parent)
    : QWidget(parent), _entityWord(std::move(entityWord)), _picture(tintedPicture(image, ColorManager::mainColor))
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(24, 24, 24, 24);
    column->setSpacing(0);
    column->addStretch();

    auto *box = new QFrame(this);
    box->setObjectName(QStringLiteral("imageBox"));
    QColor tint = ColorManager::mainColor;
    tint.setAlphaF(0.05f);
    // The #imageBox selector limits the tinted ground to the frame, so the picture label inside
    // does not inherit it.
    box->setStyleSheet(QStringLiteral("#imageBox { background: %1; border-radius: 20px; }").arg(css(tint)));
    auto *boxLayout = new QVBoxLayout(box);
    boxLayout->setContentsMargins(20, 20, 20, 20);
    auto *picture = new PlainLabel(box);
    picture->setPixmap(_picture);
    // Holds the box at its usual height even when the picture is null.
    picture->setMinimumHeight(pictureHeight);
    picture->setAlignment(Qt::AlignCenter);
    boxLayout->addWidget(picture);
    column->addWidget(box, 0, Qt::AlignHCenter);
    column->addSpacing(24);

    _sentence = new QLabel(this);
    _sentence->setTextFormat(Qt::RichText);
    _sentence->setFont(dmSans(18, QFont::DemiBold));
    _sentence->setAlignment(Qt::AlignCenter);
    // The word is escaped because the label reads HTML: "R&D" goes in as "r&amp;d". Passing all
    // three values to one arg call fills the places in a single pass, so a "%1" inside the word is
    // left alone.
    _sentence->setText(QStringLiteral("<span style=\"color:%1\">You have no </span>"
                                      "<span style=\"color:%2\">%3</span>"
                                      "<span style=\"color:%1\"> yet.</span>")
                           .arg(ColorManager::mainColorDark.name(), QColor::fromRgba(0xFFF44336).name(),
                                _entityWord.toLower().toHtmlEscaped()));
    column->addWidget(_sentence, 0, Qt::AlignHCenter);
    column->addSpacing(12);

    if (showButton) {
        _getStarted = new PlainLabel(QStringLiteral("Get started now"), this);
        _getStarted->setFont(dmSans(14, QFont::Medium));
        QColor soft = ColorManager::mainColorDark;
        soft.setAlphaF(0.7f);
        _getStarted->setStyleSheet(QStringLiteral("color: %1;").arg(css(soft)));
        column->addWidget(_getStarted, 0, Qt::AlignHCenter);
    }
    column->addSpacing(20);
    if (showButton) {
        _button = new QPushButton(QStringLiteral("NEW ") + _entityWord.toUpper(), this);
        _button->setObjectName(QStringLiteral("createButton"));
        _button->setFixedWidth(300);
        QFont font = dmSans(12, QFont::Bold);
        font.setLetterSpacing(QFont::AbsoluteSpacing, 1);
        _button->setFont(font);
        _button->setCursor(Qt::PointingHandCursor);
        _button->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: white; border: none;"
                                              " border-radius: 12px; padding: 14px 0px; }")
                                   .arg(css(ColorManager::mainColor)));
        // setGraphicsEffect hands the effect to the button, which deletes it.
        auto *shadow = new QGraphicsDropShadowEffect(_button);
        shadow->setBlurRadius(4);
        shadow->setOffset(0, 2);
        shadow->setColor(QColor(0, 0, 0, 60));
        _button->setGraphicsEffect(shadow);
        // The factory is moved into the slot and called on each click, so the screen costs nothing
        // until it is wanted. The navigator is looked up at click time, when the widget is in its
        // final place. Testing it before calling build means no screen is made that nothing would
        // own.
        connect(_button, &QPushButton::clicked, this, [this, build = std::move(createScreen)] {
            Navigator *navigator = Navigator::of(this);
            if (navigator && build)
                navigator->open(build());
        });
        column->addWidget(_button, 0, Qt::AlignHCenter);
    }
    column->addStretch();
}

// Uses the same lower-case word as the label but without escaping, since this is plain text.
QString MessageNoDataScreen::sentence() const
{
    return QStringLiteral("You have no ") + _entityWord.toLower() + QStringLiteral(" yet.");
}

NotFoundDataScreen::NotFoundDataScreen(QWidget *parent) : QWidget(parent)
{
    setFixedHeight(300);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    _label = new PlainLabel(AppTranslations::tr(QStringLiteral("Resources.Sections.empty")), this);
    QFont font(QStringLiteral("Alata"));
    font.setPixelSize(25);
    font.setWeight(QFont::Normal);
    _label->setFont(font);
    _label->setStyleSheet(QStringLiteral("color: #9e9e9e;"));
    // Aligned to the bottom of the fixed height of 300, so the space lies above the text.
    column->addWidget(_label, 0, Qt::AlignBottom | Qt::AlignHCenter);
}

UploadingMessage::UploadingMessage(QWidget *parent) : QWidget(parent)
{
    // Mouse events pass through this widget and its children to whatever lies beneath, so it does
    // not block clicks by itself.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    auto *outer = new QVBoxLayout(this);
    auto *card = new QFrame(this);
    card->setObjectName(QStringLiteral("uploadingCard"));
    card->setStyleSheet(QStringLiteral("#uploadingCard { background: white; border-radius: 28px; }"));
    auto *shadow = new QGraphicsDropShadowEffect(card);
    shadow->setBlurRadius(24);
    shadow->setOffset(0, 6);
    shadow->setColor(QColor(0, 0, 0, 70));
    card->setGraphicsEffect(shadow);
    auto *column = new QVBoxLayout(card);
    column->setContentsMargins(24, 24, 24, 24);
    column->setSpacing(16);
    column->addWidget(new ProgressCircle(32, 4, ColorManager::mainColor, card), 0, Qt::AlignHCenter);
    auto *text = new PlainLabel(QStringLiteral("Loading..."), card);
    QFont font = text->font();
    font.setPixelSize(16);
    text->setFont(font);
    text->setStyleSheet(QStringLiteral("color: %1;").arg(css(ColorManager::mainColor)));
    column->addWidget(text, 0, Qt::AlignHCenter);
    // The alignment keeps the card at its own size in the middle instead of stretching it over the
    // whole widget.
    outer->addWidget(card, 0, Qt::AlignCenter);
}
