#pragma once

#include "platform/titled_page.h"

#include <QCoroTask>
#include <QStringList>

class QVBoxLayout;

// The application's own log files: each can be viewed, shared or ticked for
// a ZIP export; below the list, buttons copy the start of today's log, share
// the current file, delete the log files and export the ticked ones.
class LogScreen : public TitledPage {
    Q_OBJECT
public:
    // How many of today's lines the copy button takes.
    static constexpr int linesPerPage = 100;

    explicit LogScreen(QWidget *parent = nullptr);

    // Today's non-blank lines, the listed files (paths, in display order) and
    // the ticked files (in the order ticked).
    const QStringList &loadedLines() const { return _logs; }
    const QStringList &logFiles() const { return _logFiles; }
    const QStringList &selectedFiles() const { return _selectedFiles; }

    // Display order: the writer's files by date, then sequence number, newest
    // first; other names after them.
    static QStringList sortedNewestFirst(QStringList paths);
    // "1.50 KB" for 1536 bytes.
    static QString sizeText(qint64 bytes);

private:
    QCoro::Task<> _loadLogs();
    QCoro::Task<> _loadLogFiles();
    void _copyLogs();
    QCoro::Task<> _shareLogs();
    QCoro::Task<> _clearLogs();
    QCoro::Task<> _downloadAsZip();
    QStringList _getCurrentPageLines() const;
    void _showLogDialog(const QString &fileName, const QString &text);

    QCoro::Task<> _viewFile(QString path);
    QCoro::Task<bool> _confirmClear();
    void _toggle(const QString &path);
    void _rebuildList();

    QStringList _logs;
    QStringList _logFiles;
    QStringList _selectedFiles;
    QVBoxLayout *_rows;
};
