/*
 * Loads one voice note when its card is first shown and plays it under a slider, two time labels
 * and a play/pause button. A stored file is opened from memory; a lead note is fetched as Base64
 * text, decoded and opened from a temporary file. The player's signals store the length, position
 * and state in fields, and a single redraw turns those fields into the visible page. Control runs
 * the other way through the slider and the button, which call the player and wait for its signals
 * to update the card.
 */
#include "widgets/chat/windows_audio_player.h"

#include "Api/api_client.h"
#include "platform/material_icon.h"
#include "platform/progress_circle.h"
#include "shared/local/cache_helper.h"
#include "shared/network/color_manager.h"
#include "shared/utilities/base64.h"
#include "widgets/text/plain_label.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QHBoxLayout>
#include <QLabel>
#include <QLoggingCategory>
#include <QPainter>
#include <QPointer>
#include <QSlider>
#include <QStackedLayout>
#include <QStyleOptionSlider>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

Q_LOGGING_CATEGORY(lcAudioPlayer, "orvane.chat.audio")

namespace {

const QString notAvailable = QStringLiteral("Voice note not available");
const QString audioError = QStringLiteral("Audio error: ");
const QString invalidData = QStringLiteral("Invalid voice note data: ");

// Rounds down and takes negatives as 0: 1999 gives 1 and -5 gives 0. Labels, slider and seeking
// share it, so they agree on the second.
qint64 wholeSeconds(qint64 milliseconds)
{
    return std::max<qint64>(milliseconds, 0) / 1000;
}

// A thin track in the light main colour, filled in the main colour from the
// start side to a round handle; the start side follows the layout direction.
class NoteSlider : public QSlider {
public:
    NoteSlider() : QSlider(Qt::Horizontal) { setFixedHeight(24); }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QStyleOptionSlider option;
        initStyleOption(&option);
        const QRect handle = style()->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderHandle, this);
        const qreal radius = 7;
        const qreal middle = height() / 2.0;
        // Inset by the handle's radius at both ends, so the circle is never cut off: a width of
        // 100 gives a track from 7 to 93.
        const QRectF track(radius, middle - 2, width() - 2 * radius, 4);
        // The style places its own handle and may put it closer to the edge than this track
        // reaches.
        const qreal at = std::clamp<qreal>(handle.center().x(), track.left(), track.right());
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(ColorManager::mainColorWhite);
        painter.drawRoundedRect(track, 2, 2);
        painter.setBrush(ColorManager::mainColor);
        // A right-to-left layout and an inverted appearance each swap the sides, so both together
        // cancel out.
        const bool fromRight = (layoutDirection() == Qt::RightToLeft) != invertedAppearance();
        painter.drawRoundedRect(fromRight ? QRectF(QPointF(at, track.top()), track.bottomRight())
                                          : QRectF(track.topLeft(), QPointF(at, track.bottom())),
                                2, 2);
        painter.drawEllipse(QPointF(at, middle), radius, radius);
    }
};

QLabel *timeLabel()
{
    auto *label = new PlainLabel(QStringLiteral("0:00"));
    QFont font = label->font();
    font.setPixelSize(12);
    label->setFont(font);
    label->setStyleSheet(QStringLiteral("color: #64748B;"));
    return label;
}

} // namespace

WindowsAudioPlayerWidget::WindowsAudioPlayerWidget(QString address, bool leadNote, QWidget *parent)
    : QFrame(parent), _address(std::move(address)), _leadNote(leadNote)
{
    setObjectName(QStringLiteral("audioCard"));
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(QStringLiteral("#audioCard { background: white; border: 1px solid #E5E7EB; border-radius: 12px; }"));
    auto *frame = new QVBoxLayout(this);
    frame->setContentsMargins(12, 8, 12, 4);
    // The pages must be added in the order _redraw() counts them: 0 for loading, 1 for the error,
    // 2 for the controls.
    _pages = new QStackedLayout;
    frame->addLayout(_pages);

    auto *loading = new QWidget;
    auto *loadingLayout = new QVBoxLayout(loading);
    loadingLayout->addWidget(new ProgressCircle(20, 2, ColorManager::mainColor), 0, Qt::AlignCenter);
    _pages->addWidget(loading);

    _error = new QLabel;
    _error->setObjectName(QStringLiteral("audioError"));
    _error->setAlignment(Qt::AlignCenter);
    _error->setWordWrap(true);
    QFont small = _error->font();
    small.setPixelSize(12);
    _error->setFont(small);
    _error->setStyleSheet(QStringLiteral("color: %1;").arg(ColorManager::red.name()));
    _pages->addWidget(_error);

    auto *controls = new QWidget;
    auto *column = new QVBoxLayout(controls);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    _slider = new NoteSlider;
    _slider->setObjectName(QStringLiteral("audioSlider"));
    // The slider counts milliseconds. With an empty range it cannot move until a length is known.
    _slider->setRange(0, 0);
    // A step below one second could be lost, because the handler below cuts the value to whole
    // seconds: 7400 seeks to 7000.
    _slider->setSingleStep(1000);
    _slider->setPageStep(5000);
    // Any move the user makes seeks at once, to the whole second.
    connect(_slider, &QSlider::valueChanged, this, [this](int value) {
        // _redraw() moves the slider too; without the flag each position report would seek the
        // player back to the start of its second.
        if (!_settingSlider && _player)
            _player->seek(wholeSeconds(value) * 1000);
    });
    column->addWidget(_slider);
    auto *row = new QHBoxLayout;
    _positionLabel = timeLabel();
    _positionLabel->setObjectName(QStringLiteral("audioPosition"));
    row->addWidget(_positionLabel);
    row->addStretch();
    _playPause = new QToolButton;
    _playPause->setObjectName(QStringLiteral("audioPlayPause"));
    _playPause->setAutoRaise(true);
    _playPause->setIconSize(QSize(32, 32));
    _playPause->setCursor(Qt::PointingHandCursor);
    _playPause->setStyleSheet(QStringLiteral("QToolButton { border: none; background: transparent; }"));
    connect(_playPause, &QToolButton::clicked, this, &WindowsAudioPlayerWidget::_togglePlayPause);
    row->addWidget(_playPause);
    row->addStretch();
    _lengthLabel = timeLabel();
    _lengthLabel->setObjectName(QStringLiteral("audioLength"));
    row->addWidget(_lengthLabel);
    column->addLayout(row);
    _pages->addWidget(controls);

    // Needs every widget above to exist. Nothing is loading yet, so this shows the controls at
    // 0:00.
    _redraw();
}

WindowsAudioPlayerWidget::~WindowsAudioPlayerWidget()
{
    // Releasing the player stops the sound; what it reports on the way is not ours.
    if (_player)
        _player->disconnect(this);
    _player.reset();
}

// 65400 ms is 65 whole seconds, so "1:05". Minutes do not roll over into hours: 3600000 ms gives
// "60:00".
QString WindowsAudioPlayerWidget::_formatDuration(qint64 milliseconds)
{
    const qint64 seconds = wholeSeconds(milliseconds);
    return QStringLiteral("%1:%2").arg(seconds / 60).arg(seconds % 60, 2, 10, QLatin1Char('0'));
}

int WindowsAudioPlayerWidget::sliderMaximum() const
{
    return _slider->maximum() / 1000;
}

int WindowsAudioPlayerWidget::sliderValue() const
{
    return _slider->value() / 1000;
}

QString WindowsAudioPlayerWidget::positionText() const
{
    return _positionLabel->text();
}

QString WindowsAudioPlayerWidget::lengthText() const
{
    return _lengthLabel->text();
}

void WindowsAudioPlayerWidget::showEvent(QShowEvent *event)
{
    QFrame::showEvent(event);
    if (_started)
        return;
    // Never cleared, so hiding and showing the card again neither restarts the note nor retries a
    // failed load.
    _started = true;
    // The returned task is dropped; a QCoro task starts at once and runs on without being awaited.
    _initAudio();
}

// Connects the signals before any audio is opened, so no early report is lost. The handlers for
// length, position and state just store the value and redraw.
void WindowsAudioPlayerWidget::_makePlayer()
{
    _player = AudioPlayback::create();
    connect(_player.get(), &AudioPlayback::durationChanged, this, [this](qint64 duration) {
        _duration = duration;
        _redraw();
    });
    connect(_player.get(), &AudioPlayback::positionChanged, this, [this](qint64 position) {
        _position = position;
        _redraw();
    });
    connect(_player.get(), &AudioPlayback::stateChanged, this, [this](AudioPlayback::State state) {
        _playerState = state;
        _redraw();
    });
    connect(_player.get(), &AudioPlayback::failed, this, [this](const QString &description) {
        qCDebug(lcAudioPlayer).noquote() << "Playback failed:" << description;
        _fail((_leadNote ? invalidData : audioError) + description);
    });
}

QCoro::Task<> WindowsAudioPlayerWidget::_initAudio()
{
    // The card can be deleted during a wait. This pointer lives in the coroutine, not in the card,
    // so it can be tested after each co_await before a member is touched.
    const QPointer<WindowsAudioPlayerWidget> self(this);
    _isLoading = true;
    _errorText.reset();
    _redraw();
    _makePlayer();

    if (_leadNote) {
        const std::optional<QString> data = co_await fetchLeadNoteVoice();
        if (!self)
            co_return;
        if (!data) {
            _fail(notAvailable);
            co_return;
        }
        _loadVoiceNoteFromData(*data);
        co_return;
    }

    // A stored file: its bytes through the application's client, with no
    // header of the application, played from memory.
    const QUrl url(_address);
    const HttpHeaders noHeaders;
    const ApiResponse response = co_await ApiClient::get(url, noHeaders);
    if (!self)
        co_return;
    // An answer with an error status is told apart from no answer at all: a 404 reads "Audio
    // error: the server answered 404", otherwise the client's own error text is shown.
    if (!response.isSuccess()) {
        _fail(audioError +
              (response.answered() ? QStringLiteral("the server answered %1").arg(response.status) : response.error));
        co_return;
    }
    qCDebug(lcAudioPlayer) << "Audio loaded," << response.body.size() << "bytes";
    _player->openData(response.body, url);
    _player->play();
    // Playback is left paused, so the note waits for the user's press.
    _player->pause();
    // Must come before _redraw(), which shows the loading page as long as this is set; the button
    // is ignored until then as well.
    _isLoading = false;
    _errorText.reset();
    _redraw();
}

QCoro::Task<std::optional<QString>> WindowsAudioPlayerWidget::fetchLeadNoteVoice()
{
    const Json::Value token = CacheHelper::getData(QStringLiteral("token"));
    const HttpHeaders headers{
        ApiHeaders::authorization(token.is_string() ? Json::toQString(token.get_string()) : QString()),
        ApiHeaders::acceptJson};
    const QUrl url(_address);
    // Nothing of the card is touched once the answer is in: it may be gone.
    const ApiResponse response = co_await ApiClient::get(url, headers);
    if (!response.answered()) {
        qCDebug(lcAudioPlayer).noquote() << "Voice note request failed:" << response.error;
        co_return std::nullopt;
    }
    // Stricter than the stored file's check: any status other than 200 counts as no note, even
    // another success code.
    if (response.status != 200) {
        qCDebug(lcAudioPlayer) << "Voice note request answered" << response.status;
        co_return std::nullopt;
    }
    // The audio text may come in several shapes: a body that is not JSON is taken whole, a JSON
    // string is unwrapped, and an object gives its "data" string. An array, a number, or an object
    // whose "data" is absent or null means there is no note.
    const std::optional<Json::Value> decoded = response.json();
    if (!decoded)
        co_return response.bodyText();
    if (decoded->is_string())
        co_return Json::toQString(decoded->get_string());
    if (!decoded->is_object())
        co_return std::nullopt;
    const Json::Value *data = decoded->get_object().if_contains("data");
    if (!data || data->is_null())
        co_return std::nullopt;
    if (data->is_string())
        co_return Json::toQString(data->get_string());
    co_return response.bodyText();
}

void WindowsAudioPlayerWidget::_loadVoiceNoteFromData(const QString &data)
{
    // Drops a data URL's prefix: "data:audio/webm;base64,QUJD" leaves "QUJD". Without a comma
    // lastIndexOf() gives -1, so the whole text is kept. Base64 itself has no comma, so nothing of
    // the audio is cut.
    QString text = data.mid(data.lastIndexOf(QLatin1Char(',')) + 1);
    text.remove(QLatin1Char('"'));
    // Removes what JSON escaping leaves behind: "QU\/D" becomes "QU/D".
    text.remove(QLatin1Char('\\'));
    text = text.trimmed();
    // Kept in a named variable because the view passed to decode() points into its bytes.
    const QByteArray letters = text.toUtf8();
    const std::optional<QByteArray> decoded = Base64::decode(std::string_view(letters.constData(), letters.size()));
    if (!decoded) {
        _fail(invalidData + QStringLiteral("the text is not Base64"));
        return;
    }
    const Result<QString> path = _writeTempFile(*decoded);
    if (!path) {
        _fail(invalidData + path.error());
        return;
    }
    qCDebug(lcAudioPlayer).noquote() << "Voice note written to" << path.value();
    _player->openFile(path.value());
    _player->play();
    _player->pause();
    _isLoading = false;
    _errorText.reset();
    _redraw();
}

Result<QString> WindowsAudioPlayerWidget::_writeTempFile(const QByteArray &bytes)
{
    const QString folder = QDir::tempPath();
    qint64 stamp = QDateTime::currentMSecsSinceEpoch();
    // Another note written in the same millisecond takes the next free number.
    constexpr int attempts = 100;
    QString failure;
    // If the name for stamp 1000 is taken, 1001 is tried next. After 100 taken names the last
    // error text is returned.
    for (int attempt = 0; attempt < attempts; ++attempt, ++stamp) {
        QFile file(folder + QStringLiteral("/voice_note_") + QString::number(stamp) + QStringLiteral(".webm"));
        // A new file only, readable by its owner alone from the start: the
        // temporary folder is shared with the machine's other users.
        if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly, QFileDevice::ReadOwner | QFileDevice::WriteOwner)) {
            failure = file.errorString();
            // Only a taken name is worth another number. Any other failure, such as a missing
            // folder, would repeat, so the loop ends.
            if (file.exists())
                continue;
            break;
        }
        // write() may only fill the buffer, so flush() is needed to notice a full disk here.
        if (file.write(bytes) != bytes.size() || !file.flush()) {
            // Copied before close() and remove(), which can reset the file's error text. Removing
            // the file leaves no partial note behind.
            failure = file.errorString();
            file.close();
            file.remove();
            return Error{failure};
        }
        file.close();
        return file.fileName();
    }
    return Error{failure};
}

void WindowsAudioPlayerWidget::_togglePlayPause()
{
    // There is no player before the card is first shown, and during loading it has nothing open
    // yet.
    if (_isLoading || !_player)
        return;
    // _playerState changes only when the player reports it, so the icon follows the player and not
    // the click.
    if (_playerState == AudioPlayback::State::Playing)
        _player->pause();
    else
        _player->play();
}

void WindowsAudioPlayerWidget::_fail(const QString &text)
{
    qCDebug(lcAudioPlayer).noquote() << text;
    _errorText = text;
    // Cleared along with setting the text, because loading takes precedence over an error in
    // _redraw().
    _isLoading = false;
    _redraw();
}

// The one place that maps the fields to a page: loading first, then an error, then the controls.
// Call it after each change of those fields.
void WindowsAudioPlayerWidget::_redraw()
{
    if (_isLoading) {
        _pages->setCurrentIndex(0);
    } else if (_errorText) {
        _error->setText(*_errorText);
        _pages->setCurrentIndex(1);
    } else {
        const qint64 maximum = wholeSeconds(_duration.value_or(0));
        // A length of 65400 and a position of 7900 give 65 and 7, so the slider stands at 7000 of
        // 65000. A position past the end is held at the end, and a length under one second keeps
        // the slider at 0.
        const qint64 value = maximum >= 1 ? std::clamp(wholeSeconds(_position), qint64(0), maximum) : 0;
        // Set before setMaximum(), since lowering the maximum can itself move the value and emit
        // valueChanged.
        _settingSlider = true;
        _slider->setMaximum(int(maximum * 1000));
        // The user's drag is left alone until it ends.
        if (!_slider->isSliderDown())
            _slider->setValue(int(value * 1000));
        _settingSlider = false;
        _positionLabel->setText(_formatDuration(_position));
        _lengthLabel->setText(_formatDuration(_duration.value_or(0)));
        const bool playing = _playerState == AudioPlayback::State::Playing;
        _playPause->setIcon(
            MaterialIcon::icon(playing ? MaterialIcon::pause : MaterialIcon::playArrow, 32, ColorManager::mainColor));
        _pages->setCurrentIndex(2);
    }
    // Emitted last, so a listener reads texts and slider values that already match the state.
    emit changed();
}
