#pragma once

#include <QByteArray>
#include <QList>

#include <chrono>

// 16-bit mono PCM samples as the bytes of a WAV file.
QByteArray waveFile(const QList<qint16> &samples, int sampleRate);
// A soft sine tone of that length as a WAV file.
QByteArray toneWave(std::chrono::milliseconds length, double frequency = 440, int sampleRate = 8000);
