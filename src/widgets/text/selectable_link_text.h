#pragma once

#include <QFlags>
#include <QLabel>
#include <QList>
#include <QString>
#include <QUrl>

#include <functional>

// Plain text that can be selected, in which e-mail addresses, web addresses
// and, when asked, "tel:" addresses are links. The text is never read as
// markup: the label's rich text is built from its escaped pieces, so tags in
// it show as written. A pressed link goes to the URL launcher when the
// filter lets it through and the launcher can open it.
//
// A page of cards holds many of these, and a label that can be selected or
// holds rich text lays out a whole text document each time its size is
// asked (as does one that takes the focus). So each starts as a plain label
// (a text that is one link drawn as a link) and takes on selection and links
// when the pointer first comes to it; a text with a link among other words
// starts with them.
class SelectableLinkText : public QLabel {
    Q_OBJECT
public:
    enum Kind {
        Email = 0x1, // "name@host.tld" and "mailto:" addresses
        Web = 0x2,   // "http://", "https://" and "www." addresses
        Tel = 0x4,   // "tel:" addresses
    };
    Q_DECLARE_FLAGS(Kinds, Kind)

    // Whether a pressed link may be opened; none: every one the launcher can open.
    using LinkFilter = std::function<bool(const QUrl &)>;

    SelectableLinkText(const QString &text, Kinds kinds, LinkFilter filter = {}, QWidget *parent = nullptr);

    // A run of the text, and the address it links to (empty for plain text).
    struct Piece {
        QString text;
        QUrl url;
    };
    static QList<Piece> pieces(const QString &text, Kinds kinds);

    QString plainText() const { return _text; }
    // The addresses of the links, in the order they stand.
    QList<QUrl> links() const;
    // A press on the link to the address, as the label reports it.
    void openLink(const QUrl &url);
    // Whether selection and links are live yet.
    bool isActive() const { return _active; }

protected:
    bool event(QEvent *event) override;

private:
    void _activate();
    void _underline(bool on);

    QString _text;
    QList<Piece> _pieces;
    LinkFilter _filter;
    bool _active = false;
    bool _linkLook = false; // drawn as a link before the rich text
};

Q_DECLARE_OPERATORS_FOR_FLAGS(SelectableLinkText::Kinds)
