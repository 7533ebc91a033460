#pragma once

#include "platform/titled_page.h"

#include <QList>
#include <optional>

// The terms of service: fixed sections completed with the organisation's
// name and contact details from the settings store, read on every build.
class RefundPolicyScreen : public TitledPage {
    Q_OBJECT
public:
    struct Section {
        QString header;
        QString body;
    };

    explicit RefundPolicyScreen(QWidget *parent = nullptr);

    // The 21 fixed sections ("1." to "20." and "4.1"); the contact one after
    // them takes its body from getSection21.
    static const QList<Section> &fixedSections();
    static QString getParagraphHeader(const std::optional<QString> &organizationName);
    static QString getSection21(const std::optional<QString> &name, const std::optional<QString> &email,
                                const std::optional<QString> &businessAddress);
    // One section as a list row: the heading in bold above the body.
    static QWidget *getSection(const QString &heading, const QString &body);

protected:
    void showEvent(QShowEvent *event) override;

private:
    void _build();

    QLabel *_introduction;
    QLabel *_contact;
    QLabel *_footer;
    bool _following = false;
};
