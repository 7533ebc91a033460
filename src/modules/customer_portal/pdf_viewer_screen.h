#pragma once

#include "platform/titled_page.h"

#include <QCoroTask>
#include <QPushButton>
#include <QString>
#include <QToolButton>

// The page of a document just downloaded into the temporary folder (a
// quote's or an invoice's): it names the file and copies it into the
// downloads folder; it does not render the document.
class PdfViewerScreen : public TitledPage {
    Q_OBJECT
public:
    explicit PdfViewerScreen(QString file, QWidget *parent = nullptr);

    QString file() const { return _file; }
    // The part of the path after its last "/".
    QString fileName() const;

    // Copies the file into the downloads folder unless a file of its name
    // is there already, and offers to open the copy.
    QCoro::Task<> _saveToDownloads();
    // Shows a message only.
    QCoro::Task<> _shareFile();

    QToolButton *saveAction() const { return _saveAction; }
    QToolButton *shareAction() const { return _shareAction; }
    QPushButton *saveButton() const { return _saveButton; }

    // Pushes the page for the file on a new route of the opener's navigator.
    static void open(QWidget *opener, const QString &file);

private:
    QString _file;
    QToolButton *_saveAction;
    QToolButton *_shareAction;
    QPushButton *_saveButton;
};
