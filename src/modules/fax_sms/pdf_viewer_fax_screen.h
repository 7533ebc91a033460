#pragma once

#include "platform/titled_page.h"
#include "shared/utilities/messenger.h"

#include <QAbstractButton>
#include <QString>

// Hands a fax document's address to the system, which opens it in an outside
// application; the client itself downloads and shows nothing.
class PdfViewerFaxScreen : public TitledPage {
    Q_OBJECT
public:
    explicit PdfViewerFaxScreen(QString address, QWidget *parent = nullptr);

    QString address() const { return _address; }
    QAbstractButton *previewButton() const { return _preview; }

    // Opens an absolute http or https address outside the client when the
    // launcher takes it; any other address shows couldNotOpenBar() and opens nothing.
    void _downloadToDownloads(const QString &address);

    static SnackBar couldNotOpenBar();
    // Pushes the page for the address on the opener's navigator.
    static void open(QWidget *opener, const QString &address);

protected:
    void showEvent(QShowEvent *event) override;

private:
    QString _address;
    QAbstractButton *_preview;
};
