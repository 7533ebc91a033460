/*
 * Builds a flat microphone button whose click writes one debug line and changes nothing else.
 */
#include "widgets/chat/voice_recorder.h"

#include "platform/material_icon.h"
#include "shared/network/color_manager.h"

#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcVoiceRecorder, "orvane.chat.voice")

VoiceRecorder::VoiceRecorder(QWidget *parent) : QToolButton(parent)
{
    setObjectName(QStringLiteral("voiceRecorder"));
    setIcon(MaterialIcon::icon(MaterialIcon::mic, 24, ColorManager::mainColor));
    // A 24-pixel icon in a 48-pixel button leaves 12 pixels on each side that still take the
    // press.
    setIconSize(QSize(24, 24));
    setFixedSize(48, 48);
    setAutoRaise(true);
    // A click neither keeps focus nor leaves a mark: the button looks the same after it.
    setFocusPolicy(Qt::TabFocus);
    setCursor(Qt::PointingHandCursor);
    setStyleSheet(QStringLiteral("QToolButton { border: none; background: transparent; }"));
    connect(this, &QToolButton::clicked, this, &VoiceRecorder::_startRecording);
}

void VoiceRecorder::_startRecording()
{
    // Goes through the named category, so logging rules can silence it separately.
    qCDebug(lcVoiceRecorder) << "Voice recording not supported on this platform";
}
