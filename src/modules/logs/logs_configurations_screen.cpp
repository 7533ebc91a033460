/*
 * Builds the page for automatic log cleaning, the days old logs are kept and the size limit of one
 * file, and stores the choices through HiveService. The constructor lays out the controls with the
 * members' starting values and disables them, then starts _loadSettings, which replaces those
 * members with the stored values and redraws through _showValues. From then on a handler updates
 * its member first and hands the value to _saveSetting. _showRetention shows or hides the days
 * row, at once on a redraw and animated when the user flips the switch.
 */
#include "modules/logs/logs_configurations_screen.h"

#include "core/translations/app_translations.h"
#include "platform/material_icon.h"
#include "platform/toggle_switch.h"
#include "shared/components/app_bars/schedule_app_bar.h"
#include "shared/components/my_divider.h"
#include "shared/components/screen_drawers.h"
#include "shared/components/scroll_column.h"
#include "shared/local/app_logger.h"
#include "shared/local/hive_service.h"
#include "widgets/text/plain_label.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPropertyAnimation>

using namespace std::chrono_literals;

namespace {

constexpr auto revealTime = 300ms;
const QColor iconGrey = QColor::fromRgba(0xFF616161);

QFrame *card(QWidget *parent)
{
    auto *frame = new QFrame(parent);
    frame->setFrameShape(QFrame::StyledPanel);
    frame->setProperty("themeRole", "card");
    return frame;
}

QLabel *label(const QString &text, QWidget *parent)
{
    auto *label = new PlainLabel(text, parent);
    QFont font = label->font();
    font.setPixelSize(16);
    font.setWeight(QFont::DemiBold);
    label->setFont(font);
    return label;
}

// Shows the choices, with the value among them even when it is not one of them.
void fill(QComboBox *box, QList<qint64> choices, qint64 value, const QString &unit, const QIcon &icon = {})
{
    // A value outside the offered list is sorted in so that the box can show it: with 1, 3, 7 and
    // 30 offered and 14 stored, the box lists 1, 3, 7, 14, 30. choices is a copy, so the offered
    // list itself does not change.
    if (!choices.contains(value)) {
        choices.append(value);
        std::sort(choices.begin(), choices.end());
    }
    // Clearing and refilling both move the current index, so the box stays silent until the right
    // one is set.
    const QSignalBlocker quiet(box);
    box->clear();
    for (const qint64 choice : choices)
        box->addItem(icon, QString::number(choice) + QLatin1Char(' ') + unit, choice);
    // findData compares the number kept with each item, not the text with its unit. The value is
    // in the list by now, so an index is found.
    box->setCurrentIndex(box->findData(value));
}

} // namespace

LogsConfigurationsScreen::LogsConfigurationsScreen(QWidget *parent)
    : TitledPage(AppTranslations::tr(QStringLiteral("Resources.Labels.logs_configuration")), parent)
{
    setObjectName(QStringLiteral("LogsConfigurationsScreen"));
    auto *bar = new ScheduleAppBar(title());
    hostDrawers(this, bar);
    setAppBar(bar);
    const ScrollColumn list = scrollColumn(this, 0, 16);
    QWidget *content = list.content;
    QVBoxLayout *column = list.column;

    QFrame *cleaning = card(content);
    auto *cleaningColumn = new QVBoxLayout(cleaning);
    cleaningColumn->setContentsMargins(16, 12, 16, 12);
    auto *switchRow = new QHBoxLayout;
    switchRow->addWidget(label(AppTranslations::tr(QStringLiteral("Resources.Actions.clear")), cleaning), 1);
    _switch = new ToggleSwitch(cleaning);
    _switch->setObjectName(QStringLiteral("autoClean"));
    switchRow->addWidget(_switch);
    cleaningColumn->addLayout(switchRow);

    // Divider, caption and box share one widget so that a single maximumHeight can fold them
    // together.
    _retention = new QWidget(cleaning);
    _retention->setObjectName(QStringLiteral("retention"));
    auto *retentionColumn = new QVBoxLayout(_retention);
    retentionColumn->setContentsMargins(0, 8, 0, 0);
    retentionColumn->addWidget(myDivider(_retention));
    retentionColumn->addWidget(label(AppTranslations::tr(QStringLiteral("Resources.Placeholder.notes")), _retention));
    _days = new QComboBox(_retention);
    _days->setObjectName(QStringLiteral("retentionDays"));
    retentionColumn->addWidget(_days);
    cleaningColumn->addWidget(_retention);
    _reveal = new QPropertyAnimation(_retention, "maximumHeight", this);
    _reveal->setDuration(int(revealTime.count()));
    // Runs when the animation reaches its end, not when stop() cuts it short. After unfolding, the
    // height limit is lifted; otherwise the row would stay capped at the height worked out when
    // the animation began.
    connect(_reveal, &QPropertyAnimation::finished, this, [this] {
        if (!_autoClean)
            _retention->hide();
        else
            _retention->setMaximumHeight(QWIDGETSIZE_MAX);
    });
    column->addWidget(cleaning);

    QFrame *size = card(content);
    auto *sizeColumn = new QVBoxLayout(size);
    sizeColumn->setContentsMargins(16, 12, 16, 12);
    sizeColumn->addWidget(label(AppTranslations::tr(QStringLiteral("Models.FileManager.files_count")), size));
    _size = new QComboBox(size);
    _size->setObjectName(QStringLiteral("maxFileSizeMB"));
    sizeColumn->addWidget(_size);
    column->addWidget(size);
    column->addStretch();
    body()->addWidget(list.area);

    _showValues();
    // Nothing is changed before the stored values are known.
    content->setEnabled(false);

    // _autoClean is set before the animation starts, because the finished handler reads it to tell
    // folding from unfolding.
    connect(_switch, &QCheckBox::toggled, this, [this](bool on) {
        _autoClean = on;
        _showRetention(on, true);
        _saveSetting(QStringLiteral("autoClean"), Json::Value(on));
    });
    // activated comes only from a choice by the user, so refilling the box in _showValues saves
    // nothing.
    connect(_days, &QComboBox::activated, this, [this](int index) {
        const QVariant choice = _days->itemData(index);
        if (!choice.isValid())
            return;
        _retentionDays = choice.toInt();
        _saveSetting(QStringLiteral("retentionDays"), Json::Value(std::int64_t(_retentionDays)));
    });
    connect(_size, &QComboBox::activated, this, [this](int index) {
        const QVariant choice = _size->itemData(index);
        if (!choice.isValid())
            return;
        _maxFileSizeMB = choice.toLongLong();
        _saveSetting(QStringLiteral("maxFileSizeMB"), Json::Value(std::int64_t(_maxFileSizeMB)));
    });

    // The lambda captures nothing, since the closure is gone once this statement ends while the
    // coroutine may still be waiting; its parameters live on in the coroutine's own frame. QCoro
    // tasks start running at once, so this stands last, when the controls and their handlers
    // exist.
    [](QPointer<LogsConfigurationsScreen> self, QPointer<QWidget> controls) -> QCoro::Task<> {
        co_await self->_loadSettings();
        if (self && controls)
            controls->setEnabled(true);
    }(this, content);
}

QCoro::Task<> LogsConfigurationsScreen::_loadSettings()
{
    // The page can be closed during a read, so no member is touched until all three reads are done
    // and the pointer has been checked. This also keeps stored and starting values from being
    // mixed on the page.
    QPointer<LogsConfigurationsScreen> self(this);
    const Json::Value clean = co_await HiveService::readData(QStringLiteral("autoClean"));
    const Json::Value retention = co_await HiveService::readData(QStringLiteral("retentionDays"));
    const Json::Value size = co_await HiveService::readData(QStringLiteral("maxFileSizeMB"));
    if (!self)
        co_return;
    // What the log writer makes of them at its next start.
    const AppLogger::Settings settings = AppLogger::settingsFrom(size, retention, clean);
    _autoClean = settings.autoClean;
    _retentionDays = settings.retentionDays;
    _maxFileSizeMB = settings.maxFileSizeMB;
    // The flag and the controls are brought up to date before the signal, so a slot can read them.
    // The controls are still disabled at that moment.
    _loaded = true;
    _showValues();
    emit settingsLoaded();
}

// key and value are taken by value so that they outlive the caller, which does not wait for the
// task. The body uses no member, so a write can finish after the page is gone.
QCoro::Task<> LogsConfigurationsScreen::_saveSetting(QString key, Json::Value value)
{
    co_await HiveService::writeData(key, std::move(value));
}

void LogsConfigurationsScreen::_showValues()
{
    {
        // Without the blocker, setChecked would emit toggled, which would store the value just
        // read and start the animation.
        const QSignalBlocker quiet(_switch);
        _switch->setChecked(_autoClean);
    }
    _showRetention(_autoClean, false);
    fill(_days, _retentionOptions, _retentionDays, AppTranslations::tr(QStringLiteral("Resources.Selects.days")));
    fill(_size, _sizeOptions, _maxFileSizeMB, AppTranslations::tr(QStringLiteral("Widgets.SystemStatus.mb")),
         MaterialIcon::icon(MaterialIcon::storage, 18, iconGrey));
}

void LogsConfigurationsScreen::_showRetention(bool visible, bool animated)
{
    // A running animation would go on overwriting maximumHeight.
    _reveal->stop();
    if (!animated) {
        _retention->setMaximumHeight(QWIDGETSIZE_MAX);
        _retention->setVisible(visible);
        return;
    }
    const int full = _retention->sizeHint().height();
    _retention->show();
    // Folding starts from the present height, so a flip halfway through unfolding goes on from
    // where the row stands. Unfolding runs from 0 to the height the layout asks for.
    _reveal->setStartValue(visible ? 0 : _retention->height());
    _reveal->setEndValue(visible ? full : 0);
    _reveal->start();
}
