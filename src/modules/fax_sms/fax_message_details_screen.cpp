/*
 * Shows one fax of a conversation with its contact, state, owner and note, and provides the screen
 * on which a new note is written. The details screen fills its labels from the two records while
 * it is built; its buttons open the PDF viewer with the fax's preview, or a NoteScreen with a copy
 * of the message. NoteScreen sends the text as an edit through CrudApi and closes itself once the
 * edit is accepted or queued. After other outcomes it stays open with the text in place.
 */
#include "modules/fax_sms/fax_message_details_screen.h"

#include "Api/crud_api.h"
#include "core/translations/app_translations.h"
#include "modules/fax_sms/fax_parts.h"
#include "modules/fax_sms/fax_records.h"
#include "modules/fax_sms/pdf_viewer_fax_screen.h"
#include "platform/material_icon.h"
#include "platform/navigator.h"
#include "shared/components/default_button.h"
#include "shared/local/cache_helper.h"
#include "shared/network/color_manager.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QResizeEvent>
#include <QTimer>
#include <QVBoxLayout>

using namespace std::chrono_literals;

namespace {

const QColor failureRed = QColor::fromRgba(0xFFF44336);

// Keys are read as Latin-1, which suits the plain ASCII literals used here.
QString translated(const char *key)
{
    return AppTranslations::tr(QLatin1String(key));
}

// A box holding one value in semi-bold, cut with an ellipsis.
QWidget *valueBox(const char *titleKey, const QString &value, const QString &name, QLabel **shown)
{
    *shown = FaxParts::elided(value, 14, QFont::DemiBold, name);
    // The caller gets two things: the box as the return value, and the label inside it through
    // shown, which must not be null.
    return FaxParts::box(translated(titleKey), *shown);
}

// The row's two boxes at its ends, each 40 % of its width.
class EndBoxes : public QWidget {
public:
    // Adding the boxes to the layout makes them children of this widget, so the two stored
    // pointers stay valid as long as the widget does.
    EndBoxes(QWidget *start, QWidget *end) : _start(start), _end(end)
    {
        auto *row = new QHBoxLayout(this);
        row->setContentsMargins(0, 0, 0, 0);
        row->addWidget(start);
        row->addStretch();
        row->addWidget(end);
    }

protected:
    void resizeEvent(QResizeEvent *event) override
    {
        QWidget::resizeEvent(event);
        // The share is taken from the window's width, not the row's, and then capped at half the
        // row. In a window 1000 wide each box gets 400; if the row is only 700 wide, each gets
        // 350, so together they never exceed it.
        const int share = int(window()->width() * 0.4);
        _start->setFixedWidth(std::min(share, width() / 2));
        _end->setFixedWidth(std::min(share, width() / 2));
    }

private:
    QWidget *_start;
    QWidget *_end;
};

} // namespace

// Both parameters have been moved from when the body starts, so everything below reads the members
// instead.
FaxMessageDetailsScreen::FaxMessageDetailsScreen(Json::Object conversation, Json::Object message, QWidget *parent)
    : QWidget(parent), _conversation(std::move(conversation)), _message(std::move(message))
{
    setObjectName(QStringLiteral("FaxMessageDetailsScreen"));
    const ScrollColumn scroll = FaxParts::detailsPage(this, translated("Models.FaxGroup.details"));

    auto *contact = new QWidget;
    auto *contactColumn = new QVBoxLayout(contact);
    contactColumn->setContentsMargins(0, 0, 0, 0);
    contactColumn->setSpacing(12);
    _contact = FaxParts::elided(FaxRecords::contactLine(_conversation), 18, QFont::Bold, QStringLiteral("contactLine"));
    contactColumn->addWidget(_contact);
    QWidget *state =
        valueBox("Models.FaxGroup.state", FaxRecords::stateName(_conversation), QStringLiteral("stateText"), &_state);
    QWidget *owner =
        valueBox("Models.FaxGroup.owner", FaxRecords::ownerName(_conversation), QStringLiteral("ownerText"), &_owner);
    contactColumn->addWidget(new EndBoxes(state, owner));
    scroll.column->addWidget(FaxParts::box(translated("Models.FaxGroup.contact"), contact));

    auto *note = new QWidget;
    auto *noteRow = new QHBoxLayout(note);
    noteRow->setContentsMargins(0, 0, 0, 0);
    _note = FaxParts::label(FaxRecords::text(_message, "latest_note"), 14, QFont::Normal, QStringLiteral("noteText"));
    noteRow->addWidget(_note, 1);
    _addNote = FaxParts::addButton(QStringLiteral("addNote"), [this] { _showNoteScreen(); });
    // Top alignment keeps the button beside the start of the note when the note is taller than the
    // button.
    noteRow->addWidget(_addNote, 0, Qt::AlignTop);
    scroll.column->addWidget(FaxParts::box(translated("Models.FaxGroup.note"), note));

    auto *document = new QPushButton(MaterialIcon::icon(MaterialIcon::visibility, 20, Qt::white),
                                     translated("Models.FaxGroup.pdf_viewer"));
    document->setObjectName(QStringLiteral("documentButton"));
    document->setCursor(Qt::PointingHandCursor);
    document->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: white; border: none; "
                                           "border-radius: 8px; padding: 10px 20px; }")
                                .arg(ColorManager::mainColor.name()));
    // Read once and copied into the click handler, so each click opens the same preview.
    const QString preview = FaxRecords::text(_message, "preview");
    connect(document, &QPushButton::clicked, this, [this, preview] { PdfViewerFaxScreen::open(this, preview); });
    _document = document;
    scroll.column->addWidget(document, 0, Qt::AlignLeading);
    scroll.column->addStretch();
}

// NoteScreen takes the message by value and so works on its own copy. Without a navigator no
// screen is created.
void FaxMessageDetailsScreen::_showNoteScreen()
{
    if (Navigator *navigator = Navigator::of(this))
        navigator->open(new NoteScreen(_message));
}

// Builds the bar, the note field with its hidden warning, and the two buttons. The back button
// gets no icon here; showEvent sets it.
NoteScreen::NoteScreen(Json::Object message, QWidget *parent) : QWidget(parent), _message(std::move(message))
{
    setObjectName(QStringLiteral("NoteScreen"));
    // The fill uses the palette's Window colour, so the white page needs both this flag and the
    // changed palette.
    setAutoFillBackground(true);
    QPalette white = palette();
    white.setColor(QPalette::Window, Qt::white);
    setPalette(white);
    auto *page = new QVBoxLayout(this);
    page->setContentsMargins(0, 0, 0, 0);
    page->setSpacing(0);

    auto *bar = new QWidget(this);
    bar->setFixedHeight(64);
    auto *barRow = new QHBoxLayout(bar);
    barRow->setContentsMargins(8, 0, 8, 0);
    _back = new QToolButton(bar);
    _back->setObjectName(QStringLiteral("back"));
    _back->setAutoRaise(true);
    _back->setCursor(Qt::PointingHandCursor);
    _back->setIconSize(QSize(24, 24));
    _back->setFixedWidth(40);
    connect(_back, &QToolButton::clicked, this, &NoteScreen::_close);
    barRow->addWidget(_back);
    QLabel *title = FaxParts::label(QStringLiteral("New Note"), 20, QFont::Bold, QStringLiteral("title"), bar);
    title->setAlignment(Qt::AlignCenter);
    title->setStyleSheet(QStringLiteral("color: %1;").arg(ColorManager::mainColor.name()));
    barRow->addWidget(title, 1);
    // As wide as the back button on the other side, so the centred title sits near the middle of
    // the bar instead of being pushed aside.
    barRow->addSpacing(40);
    page->addWidget(bar);

    auto *body = new QVBoxLayout;
    body->setContentsMargins(24, 16, 24, 24);
    body->setSpacing(16);
    QLabel *badge = MaterialIcon::label(MaterialIcon::noteAdd, 36, ColorManager::mainColor, this);
    badge->setObjectName(QStringLiteral("badge"));
    // The radius of 36 in the style sheet is half this size, which makes the badge a circle;
    // change the two together.
    badge->setFixedSize(72, 72);
    badge->setAlignment(Qt::AlignCenter);
    QColor ground = ColorManager::mainColor;
    // 26 of 255 is about 10 % opacity, a light tint of the main colour.
    ground.setAlpha(26);
    badge->setStyleSheet(QStringLiteral("background: rgba(%1, %2, %3, %4); border-radius: 36px;")
                             .arg(ground.red())
                             .arg(ground.green())
                             .arg(ground.blue())
                             .arg(ground.alpha()));
    body->addWidget(badge, 0, Qt::AlignHCenter);
    body->addWidget(FaxParts::label(QStringLiteral("Write your note"), 16, QFont::DemiBold, QStringLiteral("prompt")));

    _field = new QPlainTextEdit(this);
    _field->setObjectName(QStringLiteral("noteField"));
    _field->setPlaceholderText(QStringLiteral("Enter your note here..."));
    _field->setFont(FaxParts::dmSans(15));
    // Measured after setFont, so the limits follow the field's own font. With a line spacing of 20
    // the field is at least 5 * 20 + 24 = 124 and at most 8 * 20 + 24 = 184 pixels high; longer
    // text scrolls inside it.
    const int line = _field->fontMetrics().lineSpacing();
    _field->setMinimumHeight(5 * line + 24);
    _field->setMaximumHeight(8 * line + 24);
    _field->setStyleSheet(QStringLiteral("QPlainTextEdit { border: 1px solid %1; border-radius: 12px; padding: 6px; }")
                              .arg(ColorManager::gray.name()));
    connect(_field, &QPlainTextEdit::textChanged, this, [this] {
        // Once shown, the warning follows the text; before that typing leaves it alone.
        if (_warning)
            _setWarning(_field->toPlainText().trimmed().isEmpty());
    });
    body->addWidget(_field);

    _warningRow = new QWidget(this);
    _warningRow->setObjectName(QStringLiteral("warning"));
    auto *warning = new QHBoxLayout(_warningRow);
    warning->setContentsMargins(0, 0, 0, 0);
    warning->setSpacing(6);
    warning->addWidget(MaterialIcon::label(MaterialIcon::error, 18, ColorManager::red, _warningRow));
    QLabel *required = FaxParts::label(requiredText, 13, QFont::Normal, QStringLiteral("warningText"), _warningRow);
    required->setStyleSheet(QStringLiteral("color: %1;").arg(ColorManager::red.name()));
    warning->addWidget(required, 1);
    // An explicit hide keeps the row out of sight when the screen itself is shown; only
    // _setWarning brings it up.
    _warningRow->hide();
    body->addWidget(_warningRow);
    body->addStretch();

    auto *buttons = new QHBoxLayout;
    buttons->setSpacing(16);
    // Both buttons are built from this one object, with just the colour changed in between.
    DefaultButtonOptions look;
    look.isUpperCase = false;
    look.fontSize = 16;
    look.height = 48;
    look.radius = 12;
    look.color = ColorManager::red;
    // Cancel empties the field before closing, while the back button only closes.
    _cancel = defaultButton(
        [this] {
            _field->clear();
            _close();
        },
        QStringLiteral("Cancel"), look);
    _cancel->setObjectName(QStringLiteral("cancel"));
    look.color = ColorManager::mainColor;
    _save = defaultButton([this] { _addNote(); }, QStringLiteral("Save Note"), look);
    _save->setObjectName(QStringLiteral("saveNote"));
    buttons->addWidget(_cancel, 1);
    buttons->addWidget(_save, 1);
    body->addLayout(buttons);
    page->addLayout(body, 1);
}

// Sets the text and background only; everything else keeps the defaults of SnackBar. _addNote uses
// it for a missing token as well as for a failed edit.
SnackBar NoteScreen::failureBar()
{
    SnackBar bar;
    bar.text = QStringLiteral("Something went wrong. Please try again.");
    bar.background = failureRed;
    return bar;
}

// Runs at each show. The focus call is queued with the field as its context, so it is dropped if
// the field is deleted first.
void NoteScreen::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Chosen here and not in the constructor, where a screen created without a parent has no
    // layout direction to inherit yet. "Back" points left in left-to-right layouts and right in
    // the others.
    const MaterialIcon::Glyph arrow =
        layoutDirection() == Qt::LeftToRight ? MaterialIcon::arrowBack : MaterialIcon::arrowForward;
    _back->setIcon(MaterialIcon::icon(arrow, 24, ColorManager::mainColor));
    // After the navigator has focused the new route.
    QTimer::singleShot(0, _field, [field = _field] { field->setFocus(); });
}

// Change the warning only through here: the textChanged handler reads the flag, so flag and row
// have to agree.
void NoteScreen::_setWarning(bool shown)
{
    _warning = shown;
    _warningRow->setVisible(shown);
}

void NoteScreen::_close()
{
    if (Navigator *navigator = Navigator::of(this))
        navigator->close(this);
}

// Goes through its checks in order: no save under way, some text, a stored token. _saving is set
// only just before the wait, so the early exits have nothing to reset, and nothing can run between
// the check and the flag.
QCoro::Task<> NoteScreen::_addNote()
{
    // One save at a time: the screen closes once.
    if (_saving)
        co_return;
    const QString note = _field->toPlainText();
    if (note.isEmpty()) {
        _setWarning(true);
        co_return;
    }
    // Looked up at each save, so a token stored while the screen is open is used. Without a string
    // token nothing is sent and the text stays.
    const Json::Value token = CacheHelper::getData(QStringLiteral("token"));
    if (!token.is_string()) {
        Messenger::show(nullptr, failureBar());
        co_return;
    }
    const QString storedToken = Json::toQString(token.get_string());
    const QString model = QStringLiteral("FaxMsg");
    const QString id = FaxRecords::text(_message, "id");
    // The edit gets the old value beside the new one. A missing or non-string old note counts as
    // empty: with null stored and "Call back" typed, loaded holds "" and changes holds "Call
    // back".
    const Json::Value *old = _message.if_contains("latest_note");
    const Json::Object loaded{{"latest_note", old && old->is_string() ? *old : Json::Value("")}};
    const Json::Object changes{{"latest_note", Json::fromQString(note)}};
    const QPointer<Messenger> messenger;
    const QPointer<NoteScreen> self(this);
    _saving = true;
    const CrudApi::WriteOutcome outcome =
        co_await CrudApi::editWithOutcome(messenger, storedToken, model, id, loaded, changes);
    // If the screen was closed during the wait, the outcome is dropped, since the members used
    // below are gone.
    if (!self)
        co_return;
    // Released before the outcome is handled, so another save can start after a failure.
    _saving = false;
    using Kind = CrudApi::WriteOutcome::Kind;
    switch (outcome.kind) {
    // A queued edit ends the screen just as an accepted one does; the user need not wait for its
    // delivery.
    case Kind::Accepted:
    case Kind::Queued:
        _field->clear();
        // clear() fires textChanged, which keeps a warning that is still showing up for the empty
        // text; this takes it down.
        _setWarning(false);
        _close();
        break;
    case Kind::RateLimited:
        // The edit showed its rate-limit bar; the text stays for another try.
        break;
    // An uncertain outcome is reported as a failure too. The field is not cleared, so the user can
    // save again without retyping.
    case Kind::Rejected:
    case Kind::NotDelivered:
    case Kind::Uncertain: Messenger::show(nullptr, failureBar()); break;
    }
}
