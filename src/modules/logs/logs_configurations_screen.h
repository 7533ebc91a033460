#pragma once

#include "platform/titled_page.h"
#include "shared/utilities/json.h"

#include <QCoroTask>
#include <QList>

class QCheckBox;
class QComboBox;
class QPropertyAnimation;

// The three values that govern the log files: automatic cleaning, how many
// days old files remain, and how large one file may grow. Each control
// stores its value in "myBox" at once; the log writer reads them at its start.
class LogsConfigurationsScreen : public TitledPage {
    Q_OBJECT
public:
    explicit LogsConfigurationsScreen(QWidget *parent = nullptr);

    bool autoClean() const { return _autoClean; }
    int retentionDays() const { return _retentionDays; }
    qint64 maxFileSizeMB() const { return _maxFileSizeMB; }
    // Whether the stored values have been read.
    bool loaded() const { return _loaded; }

signals:
    void settingsLoaded();

private:
    QCoro::Task<> _loadSettings();
    QCoro::Task<> _saveSetting(QString key, Json::Value value);
    void _showValues();
    void _showRetention(bool visible, bool animated);

    // Until the stored values are read: what the log writer uses when none are stored.
    bool _autoClean = false;
    int _retentionDays = 3;
    qint64 _maxFileSizeMB = 5;
    bool _loaded = false;
    const QList<qint64> _retentionOptions{1, 3, 7, 30};
    const QList<qint64> _sizeOptions{1, 2, 5, 10};

    QCheckBox *_switch;
    QWidget *_retention;
    QComboBox *_days;
    QComboBox *_size;
    QPropertyAnimation *_reveal;
};
