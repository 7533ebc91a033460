/*
 * Builds one page of chat widgets in fixed states for a screenshot: a voice recorder, voice-note
 * cards and initials avatars. Scripted audio players and backend answers are installed first,
 * because the cards built after them draw on both. Each widget is wrapped with a caption into a
 * tile, and a grid per section places its tiles in as many columns as fit. The page owns the
 * widgets and the object behind the player factory, so destroying the page also takes the fake
 * players out of use.
 */
#include "chat_widgets_gallery.h"

#include "platform/audio_playback.h"
#include "shared/network/color_manager.h"
#include "stand_in_backend.h"
#include "support/fake_audio_playback.h"
#include "widgets/chat/initials_avatar.h"
#include "widgets/chat/voice_recorder.h"
#include "widgets/chat/windows_audio_player.h"

#include <QGridLayout>
#include <QLabel>
#include <QResizeEvent>
#include <QUrlQuery>
#include <QVBoxLayout>

namespace {

// Tiles of one width in as many columns as the page's width holds.
class TileGrid : public QWidget {
public:
    explicit TileGrid(int tileWidth) : _tileWidth(tileWidth)
    {
        // As small as one tile: the columns follow the width given, the rows follow them.
        setMinimumSize(tileWidth, 1);
        _grid = new QGridLayout(this);
        _grid->setContentsMargins(0, 0, 0, 0);
        _grid->setSpacing(12);
    }

    void add(QWidget *tile)
    {
        tile->setParent(this);
        _tiles.append(tile);
        // The width is often unchanged here, so the column count would be too and _arrange would
        // return early. A computed count is at least 1, so zero never matches it and forces the
        // new tile into the layout.
        _columns = 0;
        _arrange(width());
    }

protected:
    void resizeEvent(QResizeEvent *event) override
    {
        QWidget::resizeEvent(event);
        _arrange(event->size().width());
    }

private:
    void _arrange(int width)
    {
        // A row of n tiles has n - 1 gaps, hence one spacing added to the width. With tiles of 110
        // and a width of 500, (500 + 12) / (110 + 12) gives 4 columns, which take 476. A width
        // below one tile still gives one column.
        const int columns = std::max(1, (width + _grid->spacing()) / (_tileWidth + _grid->spacing()));
        if (columns == _columns)
            return;
        _columns = columns;
        for (QWidget *tile : _tiles)
            _grid->removeWidget(tile);
        // Fills row by row, counting from 0: with 4 columns, tile 5 goes to row 1, column 1.
        for (int i = 0; i < _tiles.size(); ++i)
            _grid->addWidget(_tiles[i], i / columns, i % columns, Qt::AlignLeft | Qt::AlignTop);
        _grid->setColumnStretch(columns, 1);
    }

    int _tileWidth;
    int _columns = 0;
    QGridLayout *_grid;
    QList<QWidget *> _tiles;
};

QLabel *caption(const QString &text, int pixels = 12, QFont::Weight weight = QFont::Normal)
{
    auto *label = new QLabel(text);
    QFont font = label->font();
    font.setPixelSize(pixels);
    font.setWeight(weight);
    label->setFont(font);
    label->setWordWrap(true);
    return label;
}

// Stacks a widget over its caption in a box that becomes the parent of both. The width has to
// match the one given to the TileGrid, which counts its columns by that number and not by the
// tiles' real size.
QWidget *tile(QWidget *shown, const QString &text, int width)
{
    auto *box = new QWidget;
    box->setFixedWidth(width);
    auto *column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    column->addWidget(shown, 0, Qt::AlignLeft);
    column->addWidget(caption(text));
    return box;
}

// The scripted player of the gallery: every source is 0:42 long; one opened
// with "?playing" plays at 0:12.
class GalleryPlayer : public FakeAudioPlayback {
public:
    void openData(const QByteArray &bytes, const QUrl &origin) override
    {
        FakeAudioPlayback::openData(bytes, origin);
        const bool playing = QUrlQuery(origin).hasQueryItem(QStringLiteral("playing"));
        // Queued, so that the reports come from the event loop after openData has returned, when
        // its caller has finished its own steps. With this as the context, the call is dropped if
        // the player is destroyed first.
        QMetaObject::invokeMethod(
            this,
            [this, playing] {
                // In milliseconds: 42000 is 0:42 and 12000 is 0:12. The duration goes first, so
                // that the position is reported against a known length.
                reportDuration(42000);
                if (playing) {
                    reportPosition(12000);
                    reportState(State::Playing);
                }
            },
            Qt::QueuedConnection);
    }
};

// Fake players while the page lives.
class GalleryPlayers : public QObject {
public:
    explicit GalleryPlayers(QObject *page) : QObject(page)
    {
        AudioPlayback::setFactory([] { return std::make_unique<GalleryPlayer>(); });
    }
    // The factory is shared by the whole program, so it is cleared for whatever is drawn next.
    // Keep one such page alive at a time: the first to go clears the factory for the other as
    // well.
    ~GalleryPlayers() override { AudioPlayback::setFactory({}); }
};

QWidget *card(const QString &address, bool leadNote)
{
    auto *shown = new WindowsAudioPlayerWidget(address, leadNote);
    shown->setFixedSize(350, 100);
    return shown;
}

InitialsAvatar *avatar(const QString &name, const QString &path, int diameter, QColor background, QColor foreground,
                       int fontSize, const char *fallback = InitialsAvatar::personFallback)
{
    InitialsAvatar::Look look;
    look.diameter = diameter;
    look.background = background;
    look.foreground = foreground;
    look.fontSize = fontSize;
    return new InitialsAvatar(name, path, look, QString::fromLatin1(fallback));
}

} // namespace

std::unique_ptr<QWidget> chatWidgetsGallery(ScreenshotContext &context)
{
    const bool arabic = context.language == QLatin1String("ar");
    auto page = std::make_unique<QWidget>();
    if (arabic)
        page->setLayoutDirection(Qt::RightToLeft);
    page->setAutoFillBackground(true);
    QPalette palette = page->palette();
    palette.setColor(QPalette::Window, QColor(0xF8, 0xFA, 0xFC));
    page->setPalette(palette);
    // Has to come before the cards, so that a card asking for a player at any point gets a
    // GalleryPlayer. The page deletes it.
    new GalleryPlayers(page.get());

    // The lead notes the cards ask for: one never answers, one is gone, one is not Base64.
    StandInBackend &backend = context.backend;
    // The scripts are set before the cards exist, so that no request can come ahead of its answer.
    // A request that hangs keeps the first card loading for as long as the page is shown.
    backend.script("GET", QStringLiteral("/api/lead-notes/901/voice-note"),
                   ScriptedAnswer::failing(ScriptedAnswer::Fault::Hang));
    backend.script("GET", QStringLiteral("/api/lead-notes/902/voice-note"),
                   ScriptedAnswer::jsonText(404, R"({"message":"Not found"})"));
    // The body is a valid JSON string holding three exclamation marks, a character outside the
    // Base64 alphabet: the JSON is sound, its content is not Base64.
    backend.script("GET", QStringLiteral("/api/lead-notes/903/voice-note"), ScriptedAnswer::jsonText(200, R"("!!!")"));
    // The paths below are appended without a leading slash, so the base has to end with one for
    // the address of note 901 to meet the path scripted above.
    const QString base = backend.baseUrl().toString();

    auto *column = new QVBoxLayout(page.get());
    column->setContentsMargins(24, 16, 24, 16);
    column->setSpacing(8);

    column->addWidget(caption(QStringLiteral("Voice recorder"), 16, QFont::DemiBold));
    auto *recorders = new TileGrid(200);
    recorders->add(tile(new VoiceRecorder, QStringLiteral("Chat input bar and note forms"), 200));
    column->addWidget(recorders);

    column->addWidget(caption(QStringLiteral("Voice-note cards"), 16, QFont::DemiBold));
    auto *cards = new TileGrid(350);
    cards->add(
        tile(card(base + QStringLiteral("api/lead-notes/901/voice-note"), true), QStringLiteral("Loading"), 350));
    cards->add(tile(card(base + QStringLiteral("api/lead-notes/902/voice-note"), true),
                    QStringLiteral("Lead note not found"), 350));
    cards->add(tile(card(base + QStringLiteral("api/lead-notes/903/voice-note"), true),
                    QStringLiteral("Lead note that is not Base64"), 350));
    cards->add(tile(card(base + QStringLiteral("storage/chat/audio/missing.wav"), false),
                    QStringLiteral("Chat audio not found"), 350));
    cards->add(tile(card(base + QStringLiteral("storage/chat/audio/handover.wav"), false),
                    QStringLiteral("Ready, 0:42"), 350));
    // The same file as in the card before; the query is what makes GalleryPlayer::openData report
    // a position and the playing state.
    cards->add(tile(card(base + QStringLiteral("storage/chat/audio/handover.wav?playing"), false),
                    QStringLiteral("Playing at 0:12"), 350));
    column->addWidget(cards);

    column->addWidget(caption(QStringLiteral("Avatars"), 16, QFont::DemiBold));
    auto *avatars = new TileGrid(110);
    const QColor lightBlue(0xE0, 0xF2, 0xFE);
    const QColor blue(0x1D, 0x4E, 0xD8);
    const QString dana = arabic ? QStringLiteral("دانا ويتفيلد") : QStringLiteral("Dana Whitfield");
    const QString layla = arabic ? QStringLiteral("ليلى حداد") : QStringLiteral("Layla Haddad");
    avatars->add(tile(avatar(dana, QStringLiteral("avatars/dana.png"), 48, lightBlue, blue, 18),
                      QStringLiteral("Picture, 48"), 110));
    avatars->add(tile(avatar(QStringLiteral("Sam Ortiz"), QStringLiteral("avatars/sam.png"), 80, lightBlue, blue, 45),
                      QStringLiteral("Picture, 80"), 110));
    avatars->add(tile(avatar(layla, QString(), 32, lightBlue, blue, 14), QStringLiteral("Initials, 32"), 110));
    avatars->add(
        tile(avatar(QStringLiteral("Omar Ben Haddad"), QString(), 44, lightBlue, ColorManager::mainColorDark, 25),
             QStringLiteral("First and last word, 44"), 110));
    avatars->add(
        tile(avatar(QStringLiteral("Ann Smith"), QStringLiteral("avatars/missing.png"), 48, lightBlue, blue, 18),
             QStringLiteral("Picture missing"), 110));
    avatars->add(tile(avatar(QString(), QString(), 44, lightBlue, blue, 25), QStringLiteral("No name"), 110));
    avatars->add(tile(avatar(QStringLiteral("Northwind Ops Team"), QString(), 50, ColorManager::mainColorDark,
                             Qt::white, 18, InitialsAvatar::roomFallback),
                      QStringLiteral("Room"), 110));
    // Blanks rather than an empty string: the name is not empty, yet it has no word to take an
    // initial from.
    avatars->add(tile(avatar(QStringLiteral("   "), QString(), 50, ColorManager::mainColorDark, Qt::white, 18,
                             InitialsAvatar::roomFallback),
                      QStringLiteral("Room without a name"), 110));
    avatars->add(tile(avatar(layla, QString(), 20, InitialsAvatar::chipBackground, InitialsAvatar::chipForeground, 9),
                      QStringLiteral("Member chip"), 110));
    column->addWidget(avatars);
    column->addStretch();
    return page;
}
