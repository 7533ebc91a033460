/*
 * Lists the .txt files of the log folder and lets the user view, share, zip or delete them. Two
 * sets of data stand side by side: _logs holds the lines the logger returns and feeds the copy
 * button, while _logFiles feeds the rows. The ticked paths live in _selectedFiles, and the check
 * boxes are set from it. Coroutines that use the screen after a wait hold a QPointer to it and
 * stop if it is gone. Outcomes are told in a snack bar.
 */
#include "modules/logs/log_screen.h"

#include "core/translations/app_translations.h"
#include "generated/l10n.h"
#include "platform/alert_dialog.h"
#include "platform/app_session.h"
#include "platform/material_icon.h"
#include "platform/navigator.h"
#include "platform/picture_label_button.h"
#include "platform/share_sheet.h"
#include "shared/components/app_bars/schedule_app_bar.h"
#include "shared/components/screen_drawers.h"
#include "shared/components/scroll_column.h"
#include "shared/local/app_logger.h"
#include "shared/utilities/app_theme.h"
#include "shared/utilities/messenger.h"
#include "shared/utilities/zip_writer.h"
#include "widgets/text/plain_label.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFontDatabase>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QStandardPaths>
#include <QToolButton>

#include <algorithm>

namespace {

// The values are alpha, red, green, blue, with FF in front for opaque. fromRgba reads the alpha
// too, which the QColor constructor for such a number ignores.
const QColor defaultBar = QColor::fromRgba(0xFF323232);
const QColor failureRed = QColor::fromRgba(0xFFF44336);
const QColor iconGrey = QColor::fromRgba(0xFF616161);

void showBar(const QString &text, const QColor &background = defaultBar)
{
    SnackBar bar;
    bar.text = text;
    bar.background = background;
    Messenger::show(nullptr, bar);
}

// Only builds the path and does not create the folder, so a caller has to check that it exists.
QString logFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation) + QStringLiteral("/logs");
}

// An invalid colour leaves the button in the theme's own colour; a valid one overrides it through
// a style sheet. The icon is drawn white either way.
QPushButton *actionButton(MaterialIcon::Glyph glyph, const QString &label, const QColor &color, QWidget *parent)
{
    // Filled buttons of the theme, white on their colour: the icon and its
    // label one unit in the middle, one height in every colour and language.
    const ButtonTheme &theme = AppTheme::elevatedButtonTheme();
    QPushButton *button = pictureLabelButton(MaterialIcon::pixmap(glyph, 20, Qt::white), label, theme.textStyle.size,
                                             QMargins(theme.horizontalPadding, 0, theme.horizontalPadding, 0), parent);
    // The text of the button is a separate child label, so the weight has to be set there rather
    // than on the button.
    if (auto *text = button->findChild<QLabel *>(QStringLiteral("label"))) {
        QFont font = text->font();
        font.setWeight(QFont::Weight(theme.textStyle.weight));
        text->setFont(font);
    }
    button->setCursor(Qt::PointingHandCursor);
    if (color.isValid())
        button->setStyleSheet(QStringLiteral("QPushButton { background-color: %1; color: white; }").arg(color.name()));
    return button;
}

QToolButton *iconButton(MaterialIcon::Glyph glyph, const QString &name, const QString &tip, QWidget *parent)
{
    auto *button = new QToolButton(parent);
    button->setObjectName(name);
    button->setIcon(MaterialIcon::icon(glyph, 22, iconGrey));
    button->setIconSize(QSize(22, 22));
    button->setAutoRaise(true);
    button->setToolTip(tip);
    button->setCursor(Qt::PointingHandCursor);
    return button;
}

// The writer's own files first, by date and then sequence number, newest
// first; other names after them, in descending order.
bool newerFirst(const QString &a, const QString &b)
{
    const std::optional<AppLogger::FileName> own = AppLogger::parseFileName(QFileInfo(a).fileName());
    const std::optional<AppLogger::FileName> other = AppLogger::parseFileName(QFileInfo(b).fileName());
    if (own && other) {
        if (own->date != other->date)
            return own->date > other->date;
        if (own->number != other->number)
            return own->number > other->number;
    } else if (own || other) {
        // Exactly one name was parsed here: true puts a first when it is the writer's own file,
        // false leaves it behind b.
        return bool(own);
    }
    return a > b;
}

} // namespace

LogScreen::LogScreen(QWidget *parent)
    : TitledPage(AppTranslations::tr(QStringLiteral("Resources.Labels.logs_configuration")), parent)
{
    setObjectName(QStringLiteral("LogScreen"));
    auto *bar = new ScheduleAppBar(title());
    hostDrawers(this, bar);
    setAppBar(bar);
    body()->setContentsMargins(16, 16, 16, 16);

    const ScrollColumn list = scrollColumn(this, 0, 4);
    list.area->setObjectName(QStringLiteral("logFiles"));
    _rows = list.column;
    // This stretch stays the last item of the column and pushes the rows to the top. _rebuildList
    // counts on it, so it must be added before the files are loaded.
    _rows->addStretch();
    // The list takes all the spare height, and the panel of buttons keeps its own below it.
    body()->addWidget(list.area, 1);

    auto *panel = new QWidget(this);
    auto *grid = new QGridLayout(panel);
    grid->setContentsMargins(0, 12, 0, 0);
    grid->setSpacing(12);
    // Left invalid on purpose, which tells actionButton to set no colour.
    const QColor mainColor; // the theme's
    QPushButton *copy = actionButton(MaterialIcon::contentCopy,
                                     AppTranslations::tr(QStringLiteral("Resources.Actions.copy")), mainColor, panel);
    copy->setObjectName(QStringLiteral("copyLogs"));
    QPushButton *share = actionButton(
        MaterialIcon::download, AppTranslations::tr(QStringLiteral("Resources.Actions.export_csv")), mainColor, panel);
    share->setObjectName(QStringLiteral("shareLogs"));
    QPushButton *clear =
        actionButton(MaterialIcon::deleteForever, AppTranslations::tr(QStringLiteral("Resources.Actions.delete")),
                     failureRed, panel);
    clear->setObjectName(QStringLiteral("clearLogs"));
    QPushButton *zip =
        actionButton(MaterialIcon::archive,
                     AppTranslations::tr(QStringLiteral("Models.InventorySystem.Download Files")), mainColor, panel);
    zip->setObjectName(QStringLiteral("downloadAsZip"));
    grid->addWidget(copy, 0, 0);
    grid->addWidget(share, 0, 1);
    grid->addWidget(clear, 1, 0);
    grid->addWidget(zip, 1, 1);
    body()->addWidget(panel);

    connect(copy, &QPushButton::clicked, this, [this] { _copyLogs(); });
    connect(share, &QPushButton::clicked, this, [this] { _shareLogs(); });
    connect(clear, &QPushButton::clicked, this, [this] { _clearLogs(); });
    connect(zip, &QPushButton::clicked, this, [this] { _downloadAsZip(); });

    // Neither task is waited for. The coroutines run on their own after the constructor returns,
    // and the lines may arrive later than the rows.
    _loadLogs();
    _loadLogFiles();
}

QStringList LogScreen::sortedNewestFirst(QStringList paths)
{
    std::sort(paths.begin(), paths.end(), newerFirst);
    return paths;
}

// Two decimals in units of 1024 bytes: 1536 bytes give "1.50 KB" and an empty file "0.00 KB".
QString LogScreen::sizeText(qint64 bytes)
{
    return QString::number(double(bytes) / 1024.0, 'f', 2) + QStringLiteral(" KB");
}

// Fills _logs with the lines that are not blank, each kept untrimmed. The old lines are dropped
// before the wait, so a copy made during the read finds none of them.
QCoro::Task<> LogScreen::_loadLogs()
{
    QPointer<LogScreen> self(this);
    _logs.clear();
    const QString text = co_await AppLogger::instance().readLogs();
    // The screen may have been closed during the read; _logs belongs to it and must not be written
    // then.
    if (!self)
        co_return;
    QStringList lines;
    for (const QString &line : text.split(QLatin1Char('\n'))) {
        if (!line.trimmed().isEmpty())
            lines.append(line);
    }
    _logs = lines;
}

// Reads the folder again and rebuilds the rows. It has no wait inside, so it is finished by the
// time the call returns, and the rows are already there when the constructor ends.
QCoro::Task<> LogScreen::_loadLogFiles()
{
    const QDir folder(logFolder());
    if (!folder.exists())
        co_return;
    QStringList paths;
    for (const QFileInfo &entry : folder.entryInfoList(QDir::Files)) {
        // The ending is compared with its case, so a name in ".TXT" is left out.
        if (entry.filePath().endsWith(QStringLiteral(".txt")))
            paths.append(entry.filePath());
    }
    _logFiles = sortedNewestFirst(paths);
    // Ticks of files that are gone go with them.
    _selectedFiles.erase(std::remove_if(_selectedFiles.begin(), _selectedFiles.end(),
                                        [this](const QString &path) { return !_logFiles.contains(path); }),
                         _selectedFiles.end());
    _rebuildList();
}

// Replaces all rows by new ones made from _logFiles. The selection survives because it is kept by
// path in _selectedFiles, not in the check boxes that are deleted here.
void LogScreen::_rebuildList()
{
    // Stops at one item, the stretch at the end. The layout item and its widget are deleted
    // separately, because deleting the item alone would leave the row on the screen.
    while (_rows->count() > 1) {
        QLayoutItem *item = _rows->takeAt(0);
        delete item->widget();
        delete item;
    }
    int at = 0;
    for (const QString &path : _logFiles) {
        const QFileInfo info(path);
        auto *row = new QWidget;
        row->setObjectName(info.fileName());
        auto *line = new QHBoxLayout(row);
        line->setContentsMargins(12, 6, 4, 6);
        auto *texts = new QVBoxLayout;
        texts->setSpacing(2);
        auto *name = new PlainLabel(info.fileName(), row);
        name->setObjectName(QStringLiteral("fileName"));
        QFont bold = name->font();
        bold.setBold(true);
        name->setFont(bold);
        auto *size = new PlainLabel(sizeText(info.size()), row);
        size->setObjectName(QStringLiteral("fileSize"));
        texts->addWidget(name);
        texts->addWidget(size);
        line->addLayout(texts, 1);

        QToolButton *view = iconButton(MaterialIcon::visibility, QStringLiteral("view"), info.fileName(), row);
        QToolButton *share = iconButton(MaterialIcon::share, QStringLiteral("share"), info.fileName(), row);
        auto *tick = new QCheckBox(row);
        tick->setObjectName(QStringLiteral("select"));
        // All the check boxes share one object name, so the path is kept as a property for _toggle
        // to tell them apart.
        tick->setProperty("path", path);
        tick->setChecked(_selectedFiles.contains(path));
        line->addWidget(view);
        line->addWidget(share);
        line->addWidget(tick);

        connect(view, &QToolButton::clicked, this, [this, path] { _viewFile(path); });
        // The row is captured as a plain pointer; the button is its child, so the connection goes
        // when the row does.
        connect(share, &QToolButton::clicked, this,
                [path, row] { ShareSheet::instance().shareFile(path, QFileInfo(path).fileName(), row); });
        // Uses clicked, which only the user's action sends. The setChecked calls in _toggle and
        // _downloadAsZip do not send it, so they cannot start another toggle.
        connect(tick, &QCheckBox::clicked, this, [this, path] { _toggle(path); });
        // Inserted by index, so the rows keep the order of _logFiles and stay above the stretch.
        _rows->insertWidget(at++, row);
    }
}

// removeOne reports whether the path was in the list, so one call both tests and unticks. A new
// path goes to the end, which makes the order of ticking the order of the files handed to
// writeZip.
void LogScreen::_toggle(const QString &path)
{
    if (!_selectedFiles.removeOne(path))
        _selectedFiles.append(path);
    // The boxes are set from the list afterwards, so what is shown agrees with what will be
    // zipped.
    for (QCheckBox *tick : findChildren<QCheckBox *>(QStringLiteral("select")))
        tick->setChecked(_selectedFiles.contains(tick->property("path").toString()));
}

// Reads the file at the moment of the click, whole and without waiting, so a very large log holds
// up the window meanwhile. A file removed since the list was built ends in the red bar.
QCoro::Task<> LogScreen::_viewFile(QString path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        showBar(QStringLiteral("The file could not be read: ") + file.errorString(), failureRed);
        co_return;
    }
    // Bytes that are not valid UTF-8 become replacement characters and do not stop the file from
    // being shown.
    _showLogDialog(QFileInfo(path).fileName(), QString::fromUtf8(file.readAll()));
}

void LogScreen::_showLogDialog(const QString &fileName, const QString &text)
{
    Navigator *navigator = Navigator::of(this);
    // Checked before the widgets below are made, as they have no parent yet and nothing would take
    // them over.
    if (!navigator)
        return;
    auto *title = new PlainLabel(fileName);
    title->setObjectName(QStringLiteral("logTitle"));
    QFont bold = title->font();
    bold.setBold(true);
    bold.setPixelSize(18);
    title->setFont(bold);

    auto *content = new QPlainTextEdit;
    content->setObjectName(QStringLiteral("logText"));
    content->setReadOnly(true);
    content->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    content->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    // Long lines scroll sideways instead of wrapping, so each log entry stays on one line.
    content->setLineWrapMode(QPlainTextEdit::NoWrap);
    content->setPlainText(text);
    content->setMinimumSize(480, 360);

    auto *copy = new QPushButton(AppTranslations::tr(QStringLiteral("Resources.Actions.copy")));
    copy->setObjectName(QStringLiteral("copyContent"));
    auto *close = new QPushButton(AppTranslations::tr(QStringLiteral("Resources.Actions.close")));
    close->setObjectName(QStringLiteral("closeDialog"));
    auto *dialog = new AlertDialog(title, content, {copy, close}, {});
    dialog->setObjectName(QStringLiteral("logDialog"));
    // Copies the text captured when the dialog was made, not a selection in it. The navigator is
    // looked up at the click, and the dialog is not used again once it has been closed.
    connect(copy, &QPushButton::clicked, dialog, [dialog, text] {
        QGuiApplication::clipboard()->setText(text);
        if (Navigator *owner = Navigator::of(dialog))
            owner->close(dialog);
        showBar(QStringLiteral("Content copied to clipboard"));
    });
    connect(close, &QPushButton::clicked, dialog, [dialog] {
        if (Navigator *owner = Navigator::of(dialog))
            owner->close(dialog);
    });
    navigator->open(dialog, RouteOptions{RouteKind::Dialog});
}

// The first linesPerPage entries of _logs. With fewer lines mid returns what there is, and an
// empty list gives an empty result.
QStringList LogScreen::_getCurrentPageLines() const
{
    return _logs.mid(0, linesPerPage);
}

void LogScreen::_copyLogs()
{
    QGuiApplication::clipboard()->setText(_getCurrentPageLines().join(QLatin1Char('\n')));
    showBar(QStringLiteral("Logs copied to clipboard"));
}

// Shares the file the logger names as its current one, whatever is ticked in the list. An empty
// path ends it without a message.
QCoro::Task<> LogScreen::_shareLogs()
{
    QPointer<LogScreen> self(this);
    const QString current = co_await AppLogger::instance().getLogFile();
    if (!self || current.isEmpty())
        co_return;
    co_await ShareSheet::instance().shareFile(current, QStringLiteral("Logs from my app"), self.data());
}

// Asks in a dialog and waits for the answer. It uses no member after the wait, so the check that
// the screen still exists is left to _clearLogs.
QCoro::Task<bool> LogScreen::_confirmClear()
{
    Navigator *navigator = Navigator::of(this);
    // With no navigator there is no way to ask, and that counts as a no.
    if (!navigator)
        co_return false;
    const S strings = AppSession::strings();
    auto *title = new PlainLabel(strings.c_delete());
    QFont bold = title->font();
    bold.setBold(true);
    bold.setPixelSize(18);
    title->setFont(bold);
    auto *text = new PlainLabel(QStringLiteral("Delete all log files? This cannot be undone."));
    text->setWordWrap(true);
    auto *cancel = new QPushButton(strings.cancel());
    cancel->setObjectName(QStringLiteral("cancelClear"));
    auto *confirm = new QPushButton(AppTranslations::tr(QStringLiteral("Resources.Actions.delete")));
    confirm->setObjectName(QStringLiteral("confirmClear"));
    confirm->setStyleSheet(QStringLiteral("QPushButton { color: %1; }").arg(failureRed.name()));
    auto *dialog = new AlertDialog(title, text, {cancel, confirm}, {});
    dialog->setObjectName(QStringLiteral("clearLogsDialog"));
    connect(cancel, &QPushButton::clicked, dialog, [dialog] {
        if (Navigator *owner = Navigator::of(dialog))
            owner->close(dialog, false);
    });
    connect(confirm, &QPushButton::clicked, dialog, [dialog] {
        if (Navigator *owner = Navigator::of(dialog))
            owner->close(dialog, true);
    });
    RouteOptions options;
    options.kind = RouteKind::Dialog;
    const QVariant answer = co_await navigator->push(dialog, options);
    // The buttons close the dialog with false or true. A dialog closed without a value gives an
    // empty QVariant, which converts to false, so only the confirm button leads to deletion.
    co_return answer.toBool();
}

// Asks, clears, then loads both the lines and the files again. Each step waits, and the user can
// leave during any of them, so self is checked after every one.
QCoro::Task<> LogScreen::_clearLogs()
{
    QPointer<LogScreen> self(this);
    const bool confirmed = co_await _confirmClear();
    if (!self || !confirmed)
        co_return;
    const Status cleared = co_await AppLogger::instance().clearLogs();
    if (!self)
        co_return;
    // Reloaded after a failure as well, since some files may be gone by then. The result is kept
    // in cleared and told last, when the list already shows what is left.
    co_await _loadLogs();
    if (!self)
        co_return;
    co_await _loadLogFiles();
    if (!self)
        co_return;
    if (cleared)
        showBar(QStringLiteral("Logs cleared"));
    else
        showBar(QStringLiteral("Logs could not be cleared: ") + cleared.error(), failureRed);
}

// Packs the ticked files into one archive in the temporary folder and offers it for sharing. The
// archive has the same name each time, and it is written before the first wait.
QCoro::Task<> LogScreen::_downloadAsZip()
{
    if (_selectedFiles.isEmpty()) {
        showBar(QStringLiteral("No files selected"));
        co_return;
    }
    QPointer<LogScreen> self(this);
    const QString archive =
        QStandardPaths::writableLocation(QStandardPaths::TempLocation) + QStringLiteral("/selected_logs.zip");
    // On failure the ticks are kept, so the user can try again with the same files.
    if (const Status written = writeZip(archive, _selectedFiles); !written) {
        showBar(QStringLiteral("The ZIP file could not be written: ") + written.error(), failureRed);
        co_return;
    }
    co_await ShareSheet::instance().shareFile(archive, QStringLiteral("Selected Logs ZIP"), self.data());
    if (!self)
        co_return;
    // The list and the boxes are cleared together; with only the boxes cleared, the next archive
    // would still hold the old files.
    _selectedFiles.clear();
    for (QCheckBox *tick : findChildren<QCheckBox *>(QStringLiteral("select")))
        tick->setChecked(false);
}
