// The notes tab of the lead details: the page of the lead's notes as cards
// with the notified employees' avatars, the empty and error panels, the
// pager, the note's details sheet and the all-employees dialog.
#include "modules/leads/leads_details_screen.h"

#include "core/translations/app_translations.h"
#include "modules/fax_sms/fax_parts.h"
#include "modules/leads/lead_record.h"
#include "modules/leads/leads_notes_create_screen.h"
#include "platform/alert_dialog.h"
#include "platform/leading_edge.h"
#include "platform/navigator.h"
#include "shared/components/html_view.h"
#include "shared/components/list_frame.h"
#include "shared/components/navigation.h"
#include "shared/local/cache_helper.h"
#include "shared/network/color_manager.h"
#include "shared/utilities/date_text.h"
#include "shared/utilities/generic_data_fetcher.h"
#include "shared/utilities/list_page_model.h"
#include "widgets/chat/windows_audio_player.h"
#include "widgets/text/plain_label.h"

#include <QFrame>
#include <QGraphicsDropShadowEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QSet>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <array>

namespace {

// Avatar colours, picked by _getColorFromName. Adding, removing or reordering entries gives
// existing names other colours, since the index is a remainder of the palette's size.
constexpr std::array<QRgb, 12> avatarPalette{0xFF2196F3, 0xFF4CAF50, 0xFFFF9800, 0xFF9C27B0, 0xFF009688, 0xFFE91E63,
                                             0xFF3F51B5, 0xFF00BCD4, 0xFFFFC107, 0xFFFF5722, 0xFF795548, 0xFF607D8B};
const QColor grey = QColor::fromRgba(0xFF9E9E9E);
const QColor darkText = QColor::fromRgba(0xFF424242);
const QColor changeBlue = QColor::fromRgba(0xFF1976D2);

// Takes the key as Latin-1, so only ASCII translation keys belong here; the texts shown may hold
// other characters.
QString translated(const char *key)
{
    return AppTranslations::tr(QLatin1String(key));
}

// Names and dates from the server go through here. The plain-text format keeps a name such as
// "<b>Al</b>" literal, where QLabel's automatic detection would render it as markup. The alignment
// set here is a default that a caller may replace afterwards, as the notes panel does to centre
// its text.
QLabel *plainLabel(const QString &text, QWidget *parent, int pixels = 14, int weight = QFont::Normal)
{
    auto *label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    QFont font = label->font();
    font.setPixelSize(pixels);
    font.setWeight(QFont::Weight(weight));
    label->setFont(font);
    alignToLeadingEdge(label);
    return label;
}

// The note's text as HTML in the given body size and line height.
HtmlView *noteHtml(const Json::Object &note, int pixels, const char *lineHeight, QWidget *parent)
{
    const std::optional<QString> text = LeadRecord::textOf(note, "notes");
    auto *view = new HtmlView(QString(), parent);
    view->setObjectName(QStringLiteral("noteHtml"));
    // The style sheet has to be set before setHtml: a QTextDocument applies its default style
    // sheet only to HTML that is set afterwards.
    view->document()->setDefaultStyleSheet(
        QStringLiteral("body { font-size: %1px; line-height: %2; margin: 0; padding: 0; }"
                       " p { margin-top: 0; margin-bottom: 8px; } br { line-height: 8px; }"
                       " strong { font-weight: 600; color: %3; }")
            .arg(pixels)
            .arg(QLatin1String(lineHeight), darkText.name()));
    // Only a note without a text gets the placeholder; an empty text stays blank.
    view->setHtml(text ? *text : QStringLiteral("<em>No content</em>"));
    return view;
}

// An empty "voice_note" counts as none. The card's microphone mark and the sheet's player both
// depend on this test, so they appear for the same notes.
bool hasVoiceNote(const Json::Object &note)
{
    const std::optional<QString> voice = LeadRecord::textOf(note, "voice_note");
    return voice && !voice->isEmpty();
}

// Gives an empty array when "notify" is missing or is no array, so callers can pass the result on
// without a check of their own.
Json::Array notifyOf(const Json::Object &note)
{
    const Json::Array *ids = Json::array(note, "notify");
    return ids ? *ids : Json::Array();
}

// Initials in white on a diagonal gradient from the colour to its darker shade.
class NoteAvatar : public QWidget {
public:
    // Initials and colour are worked out once here, from the name alone, so the same person looks
    // the same on the card, in the sheet and in the dialog. The name and initials are also kept as
    // dynamic properties, readable from outside although the class is local to this file.
    NoteAvatar(const QString &name, int diameter)
        : _initials(LeadsDetailsScreen::_getInitials(name)), _color(LeadsDetailsScreen::_getColorFromName(name))
    {
        setObjectName(QStringLiteral("avatar"));
        setProperty("name", name);
        setProperty("initials", _initials);
        setFixedSize(diameter, diameter);
        // The shadow is the avatar's own colour at 30% opacity. The widget takes ownership of the
        // effect and can hold only one, so setting another would delete this one.
        auto *shadow = new QGraphicsDropShadowEffect(this);
        QColor soft = _color;
        soft.setAlphaF(0.3f);
        shadow->setColor(soft);
        shadow->setBlurRadius(8);
        shadow->setOffset(0, 2);
        setGraphicsEffect(shadow);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QLinearGradient gradient(rect().topLeft(), rect().bottomRight());
        gradient.setColorAt(0, _color);
        gradient.setColorAt(1, LeadsDetailsScreen::_darken(_color));
        // The circle is filled without an outline; the white pen is set only afterwards, for the
        // initials.
        painter.setPen(Qt::NoPen);
        painter.setBrush(gradient);
        painter.drawEllipse(rect());
        QFont font = painter.font();
        // The text grows with the circle: a diameter of 40 gives 16 pixels, 50 gives 20, and 32
        // gives 12, as 12.8 is cut off. The lower bound of 1 is there because Qt rejects a pixel
        // size of 0.
        font.setPixelSize(std::max(1, int(width() * 0.4)));
        font.setWeight(QFont::DemiBold);
        font.setLetterSpacing(QFont::AbsoluteSpacing, 1);
        painter.setFont(font);
        painter.setPen(Qt::white);
        painter.drawText(rect(), Qt::AlignCenter, _initials);
    }

private:
    const QString _initials;
    const QColor _color;
};

} // namespace

// ---- rules ----

QString LeadsDetailsScreen::_formatDate(const std::optional<QString> &createdAt) const
{
    if (!createdAt || createdAt->isEmpty())
        return {};
    // A text that can't be parsed is shown as it came, and so is a bare date, which has no time of
    // day from which hours or minutes could be counted.
    const std::optional<DateTimeValue> parsed = DateText::parse(*createdAt);
    if (!parsed || parsed->dateOnly)
        return *createdAt;
    const qint64 seconds = parsed->dateTime.secsTo(_now());
    const qint64 days = seconds / 86400;
    if (days == 0) {
        const qint64 hours = seconds / 3600;
        if (hours != 0)
            return QString::number(hours) + QLatin1Char(' ') + translated("Resources.Selects.hours");
        return QString::number(seconds / 60) + QLatin1Char(' ') + translated("Resources.Selects.minutes");
    }
    if (days < 7)
        return QString::number(days) + QStringLiteral("  ") + translated("Resources.Selects.days");
    const Qt::TimeSpec zone = parsed->dateTime.timeSpec();
    // A timestamp in UTC or with an offset takes its calendar day in UTC, the others in local
    // time. Near midnight the date shown can therefore differ from the user's own day.
    const bool zoned = zone == Qt::UTC || zone == Qt::OffsetFromUTC;
    const QDate date = (zoned ? parsed->dateTime.toUTC() : parsed->dateTime.toLocalTime()).date();
    // Day, month, year without leading zeros: 5 March 2024 becomes 5/3/2024.
    return QStringLiteral("%1/%2/%3").arg(date.day()).arg(date.month()).arg(date.year());
}

// Resolves ids against _employees by comparing them as text, so a number 7 and a string "7" can
// name the same employee. The result follows the order of _employees, not of the ids; a repeated
// id adds nothing, and an id with no match is dropped. The list can thus be shorter than the ids,
// or empty, for instance while _employees is empty.
QStringList LeadsDetailsScreen::_getEmployeeNames(const Json::Array &ids) const
{
    if (ids.empty())
        return {};
    // A set, so that each employee costs one lookup however many ids there are.
    QSet<QString> wanted;
    for (const Json::Value &id : ids)
        wanted.insert(id.is_null() ? QStringLiteral("null") : QString::fromStdString(Json::mapText(id)));
    QStringList names;
    for (const Json::Value &entry : _employees) {
        const Json::Object *employee = entry.if_object();
        if (!employee)
            continue;
        const std::optional<QString> id = LeadRecord::textOf(*employee, "id");
        if (!id || !wanted.contains(*id))
            continue;
        // A missing name becomes "Unknown" and still gets an avatar, while an empty one is left
        // out.
        const QString name = LeadRecord::textOf(*employee, "name").value_or(QStringLiteral("Unknown"));
        if (!name.isEmpty())
            names.append(name);
    }
    return names;
}

// Takes the first letter of the first two words, or the first two letters of a single word: "anna
// maria lee" gives "AM", "anna" gives "AN". A blank name gives "?". Further words are ignored, and
// repeated spaces make no empty words.
QString LeadsDetailsScreen::_getInitials(const QString &name)
{
    const QStringList words = name.trimmed().split(QLatin1Char(' '), Qt::SkipEmptyParts);
    if (words.isEmpty())
        return QStringLiteral("?");
    if (words.size() >= 2)
        return (words[0].left(1) + words[1].left(1)).toUpper();
    return words[0].left(2).toUpper();
}

// Adds up the UTF-16 units and takes the remainder by the palette's size, so a name keeps its
// colour between runs. "Al" is 65 + 108 = 173, and 173 % 12 = 5 picks the sixth entry. The order
// of letters doesn't count, so "Al" and "lA" share a colour. An empty name sums to 0 and gets the
// first entry.
QColor LeadsDetailsScreen::_getColorFromName(const QString &name)
{
    unsigned sum = 0;
    // The sum is unsigned, so even an overflow would wrap around and leave a valid index.
    for (const QChar unit : name)
        sum += unit.unicode();
    return QColor::fromRgba(avatarPalette[sum % avatarPalette.size()]);
}

// Takes 0.2 off the HSL lightness and keeps hue, saturation and alpha: the first palette colour
// goes from about 0.54 to 0.34. Anything darker than 0.2 ends at 0, since fromHslF doesn't accept
// a negative lightness.
QColor LeadsDetailsScreen::_darken(const QColor &color)
{
    const QColor hsl = color.toHsl();
    const float lightness = std::clamp(hsl.lightnessF() - 0.2f, 0.0f, 1.0f);
    return QColor::fromHslF(hsl.hslHueF(), hsl.hslSaturationF(), lightness, hsl.alphaF()).toRgb();
}

// ---- avatars ----

QWidget *LeadsDetailsScreen::_buildSingleAvatar(const QString &name, int diameter, bool showTooltip)
{
    auto *avatar = new NoteAvatar(name, diameter);
    if (showTooltip)
        avatar->setToolTip(name);
    return avatar;
}

// The fixed 40 by 40 size with a 20 pixel radius makes a circle as large as the avatars beside it.
// Change the size, the radius and the diameter in buildEmployeesAvatar together.
QWidget *LeadsDetailsScreen::_buildRemainingCounter(int count)
{
    auto *badge = new PlainLabel(QStringLiteral("+") + QString::number(count));
    badge->setObjectName(QStringLiteral("remainingCounter"));
    badge->setAlignment(Qt::AlignCenter);
    badge->setFixedSize(40, 40);
    QFont bold = badge->font();
    bold.setPixelSize(14);
    bold.setWeight(QFont::DemiBold);
    badge->setFont(bold);
    badge->setStyleSheet(QStringLiteral("QLabel { background: %1; color: white; border: 2px solid white;"
                                        " border-radius: 20px; }")
                             .arg(grey.name()));
    return badge;
}

// Shows at most three avatars and counts the rest: five names give three avatars and "+2". The
// count is of resolved names, not of ids. Returns null when no id resolves to a name, so a caller
// must check before adding the row to a layout.
QWidget *LeadsDetailsScreen::buildEmployeesAvatar(const Json::Array &ids)
{
    const QStringList names = _getEmployeeNames(ids);
    if (names.isEmpty())
        return nullptr;
    const QPointer<LeadsDetailsScreen> self(this);
    // The names are copied into the handler, so the dialog lists the people the row was built
    // from, even if _employees changes later. With three names or fewer a tap opens nothing, as
    // everyone is already in view.
    auto *row = new FaxParts::TapFrame([self, names] {
        if (self && names.size() > 3)
            self->_showAllEmployeesDialog(names);
    });
    row->setObjectName(QStringLiteral("employeesAvatar"));
    row->setFixedHeight(40);
    auto *line = new QHBoxLayout(row);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(4);
    // The stretch comes first and pushes the avatars to the far end of the row.
    line->addStretch();
    for (const QString &name : names.mid(0, 3))
        line->addWidget(_buildSingleAvatar(name, 40));
    if (names.size() > 3)
        line->addWidget(_buildRemainingCounter(int(names.size()) - 3));
    return row;
}

// Unlike the row on the card, this shows every resolved name and never returns null: with no names
// the strip stays, empty.
QWidget *LeadsDetailsScreen::buildHorizontalScrollableAvatars(const Json::Array &ids)
{
    auto *strip = new QScrollArea;
    strip->setObjectName(QStringLiteral("avatarStrip"));
    // 58 is the 50 pixel avatar plus the 4 pixel margins above and below; the other 16 are spare
    // height that a horizontal scroll bar can take up.
    strip->setFixedHeight(58 + 16);
    strip->setFrameShape(QFrame::NoFrame);
    strip->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto *inside = new QWidget;
    auto *line = new QHBoxLayout(inside);
    line->setContentsMargins(4, 4, 4, 4);
    line->setSpacing(8);
    for (const QString &name : _getEmployeeNames(ids))
        line->addWidget(_buildSingleAvatar(name, 50));
    // With few names the stretch takes up the spare width, so the avatars stay together at the
    // start instead of spreading out.
    line->addStretch();
    strip->setWidget(inside);
    strip->setWidgetResizable(true);
    return strip;
}

// The names are taken by value because this is a coroutine: a reference could dangle once it is
// suspended. Without a navigator it ends before any widget is made, so nothing is left without an
// owner.
QCoro::Task<> LeadsDetailsScreen::_showAllEmployeesDialog(QStringList names)
{
    Navigator *navigator = Navigator::of(this);
    if (!navigator)
        co_return;
    auto *title = new QWidget;
    auto *titleRow = new QHBoxLayout(title);
    titleRow->setContentsMargins(0, 0, 0, 0);
    titleRow->addWidget(MaterialIcon::label(MaterialIcon::people, 24, ColorManager::mainColor, title));
    titleRow->addWidget(plainLabel(QStringLiteral("Assigned Employees"), title, 18, QFont::DemiBold), 1);

    auto *list = new QWidget;
    list->setObjectName(QStringLiteral("employeeNames"));
    auto *rows = new QVBoxLayout(list);
    rows->setContentsMargins(0, 0, 0, 0);
    rows->setSpacing(0);
    for (qsizetype index = 0; index < names.size(); ++index) {
        // Lines go between rows only, so four names have three of them and none above the first.
        if (index > 0) {
            auto *divider = new QFrame(list);
            divider->setFixedHeight(1);
            divider->setStyleSheet(QStringLiteral("background: #E0E0E0; border: none;"));
            rows->addWidget(divider);
        }
        auto *row = new QHBoxLayout;
        row->setContentsMargins(0, 8, 0, 8);
        row->setSpacing(12);
        row->addWidget(_buildSingleAvatar(names[index], 32, false));
        QLabel *name = plainLabel(names[index], list);
        name->setObjectName(QStringLiteral("employeeName"));
        row->addWidget(name, 1);
        rows->addLayout(row);
    }
    auto *scroll = new QScrollArea;
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setWidget(list);
    scroll->setMinimumWidth(280);
    // A longer list scrolls inside the dialog instead of growing it beyond this height.
    scroll->setMaximumHeight(400);

    auto *close = new QPushButton(QStringLiteral("Close"));
    close->setObjectName(QStringLiteral("closeDialog"));
    close->setFlat(true);
    close->setCursor(Qt::PointingHandCursor);
    auto *dialog = new AlertDialog(title, scroll, {close}, {});
    dialog->setObjectName(QStringLiteral("allEmployeesDialog"));
    // The navigator is held weakly, as it may go before the dialog. With the dialog as the
    // connection's context, the handler can't run after the dialog is deleted.
    const QPointer<Navigator> route(navigator);
    connect(close, &QPushButton::clicked, dialog, [route, dialog] {
        if (route)
            route->close(dialog);
    });
    RouteOptions options;
    options.kind = RouteKind::Dialog;
    co_await navigator->push(dialog, options);
}

// ---- tab ----

void LeadsDetailsScreen::_buildNotesTab()
{
    // _notesList doubles as the mark that the frame has been built. The first call makes header,
    // scroll area and pager; later calls only replace what is in the list, so the scroll area and
    // the pager survive a reload.
    if (!_notesList) {
        auto *column = new QVBoxLayout(_notesTab);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(0);

        auto *header = new QWidget(_notesTab);
        auto *headerRow = new QHBoxLayout(header);
        headerRow->setContentsMargins(16, 12, 8, 4);
        QLabel *title = plainLabel(translated("Resources.Labels.notes"), header, 18, QFont::Bold);
        headerRow->addWidget(title, 1);
        auto *add = new QToolButton(header);
        add->setObjectName(QStringLiteral("addNote"));
        add->setAutoRaise(true);
        add->setCursor(Qt::PointingHandCursor);
        add->setIcon(MaterialIcon::icon(MaterialIcon::add, 24, ColorManager::mainColor));
        add->setIconSize(QSize(24, 24));
        // The navigator is looked up at each press, before the form is made, so that no form is
        // created that nobody would own.
        connect(add, &QToolButton::clicked, this, [this] {
            Navigator *navigator = Navigator::of(this);
            if (!navigator)
                return;
            auto *form = new LeadsNotesCreateScreen(_lead);
            navigator->open(form);
            slideInFromBottom(form);
        });
        headerRow->addWidget(add);
        column->addWidget(header);

        auto *scroll = new QScrollArea(_notesTab);
        scroll->setObjectName(QStringLiteral("notesScroll"));
        scroll->setWidgetResizable(true);
        scroll->setFrameShape(QFrame::NoFrame);
        scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        auto *content = new QWidget;
        _notesList = new QVBoxLayout(content);
        _notesList->setContentsMargins(16, 8, 16, 8);
        _notesList->setSpacing(12);
        scroll->setWidget(content);
        column->addWidget(scroll, 1);

        ListFooter::Options footer;
        footer.suffix = QStringLiteral(" results");
        footer.pageOfLast = true;
        auto *pager = new ListFooter(_notes, footer, _notesTab);
        pager->setObjectName(QStringLiteral("notesFooter"));
        column->addWidget(pager);
    }

    // Taken out at once, deleted later: a retry press may be under way in a panel.
    while (QLayoutItem *item = _notesList->takeAt(0)) {
        // Cards and panels are widgets, but the closing stretch is a bare layout item for which
        // widget() is null. takeAt hands the item over, and deleting it doesn't delete its widget,
        // hence the separate deleteLater.
        if (QWidget *widget = item->widget()) {
            widget->hide();
            widget->setParent(nullptr);
            widget->deleteLater();
        }
        delete item;
    }
    const GenericDataFetcher &loader = dataFetcher();
    // The error is tested first, so it replaces any rows the loader still holds. The empty panel
    // shows only when there is no error and no row.
    if (loader.error()) {
        _notesList->addWidget(_buildNotesPanel(MaterialIcon::errorOutline, "Messages.error_loading_notes", true));
    } else if (!loader.rows().empty()) {
        for (const Json::Value &row : loader.rows()) {
            // A row that isn't an object is skipped without a card.
            if (const Json::Object *note = row.if_object())
                _notesList->addWidget(_buildNoteCard(*note));
        }
    } else {
        _notesList->addWidget(_buildNotesPanel(MaterialIcon::note, "Messages.no_notes", false));
    }
    // Keeps a few cards at the top instead of stretched over the height. The loop above removes it
    // again on the next call, so stretches don't pile up.
    _notesList->addStretch();
}

// One builder for both panels. The retry flag decides everything that differs: object name, icon
// size and colour, and whether there is a button.
QWidget *LeadsDetailsScreen::_buildNotesPanel(MaterialIcon::Glyph glyph, const char *textKey, bool retry)
{
    auto *panel = new QWidget;
    panel->setObjectName(retry ? QStringLiteral("notesError") : QStringLiteral("notesEmpty"));
    auto *column = new QVBoxLayout(panel);
    column->setContentsMargins(16, 48, 16, 16);
    column->setSpacing(12);
    column->addWidget(MaterialIcon::label(glyph, retry ? 48 : 64, retry ? QColor(Qt::red) : grey, panel), 0,
                      Qt::AlignHCenter);
    QLabel *text = plainLabel(translated(textKey), panel, 16);
    // Replaces the leading-edge alignment that plainLabel has set.
    text->setAlignment(Qt::AlignCenter);
    column->addWidget(text);
    if (retry) {
        auto *button = new QPushButton(translated("Actions.retry"), panel);
        button->setObjectName(QStringLiteral("retry"));
        button->setCursor(Qt::PointingHandCursor);
        const QPointer<LeadsDetailsScreen> self(this);
        connect(button, &QPushButton::clicked, this, [self] {
            // Only starts the refresh; the task it returns is dropped, so nothing here waits for
            // the result.
            if (self)
                self->dataFetcher().refreshData();
        });
        column->addWidget(button, 0, Qt::AlignHCenter);
    }
    return panel;
}

QWidget *LeadsDetailsScreen::_buildNoteCard(const Json::Object &note)
{
    const QPointer<LeadsDetailsScreen> self(this);
    // The handler keeps its own copy of the note, because the reference points into the loader's
    // rows, which a reload may replace while the card still exists.
    auto *card = new FaxParts::TapFrame([self, note] {
        if (self)
            self->_showNoteDetails(note);
    });
    card->setObjectName(QStringLiteral("noteCard"));
    card->setProperty("noteId", LeadRecord::textOrEmpty(note, "id"));
    // The selector by object name limits border and background to the card; a bare rule would be
    // inherited by the labels and frames inside it. The text box below does the same.
    card->setStyleSheet(QStringLiteral("#noteCard { background: white; border: 1px solid %1; border-radius: 12px; }")
                            .arg(ColorManager::gray.name()));
    auto *column = new QVBoxLayout(card);
    column->setContentsMargins(12, 12, 12, 12);
    column->setSpacing(10);

    auto *first = new QHBoxLayout;
    first->setSpacing(8);
    auto *textBox = new QFrame(card);
    textBox->setObjectName(QStringLiteral("noteBox"));
    textBox->setStyleSheet(QStringLiteral("#noteBox { border: 1px solid #E0E0E0; border-radius: 8px; }"));
    auto *boxLayout = new QVBoxLayout(textBox);
    boxLayout->setContentsMargins(10, 8, 10, 8);
    HtmlView *html = noteHtml(note, 14, "1.6", textBox);
    // A tap on the text opens the sheet as on the rest of the card.
    html->viewport()->setAttribute(Qt::WA_TransparentForMouseEvents);
    boxLayout->addWidget(html);
    first->addWidget(textBox, 1);
    if (hasVoiceNote(note)) {
        QLabel *mic = MaterialIcon::label(MaterialIcon::mic, 24, ColorManager::mainColor, card);
        mic->setObjectName(QStringLiteral("voiceMark"));
        first->addWidget(mic, 0, Qt::AlignTop);
    }
    column->addLayout(first);

    auto *second = new QHBoxLayout;
    second->setSpacing(6);
    second->addWidget(MaterialIcon::label(MaterialIcon::schedule, 16, grey, card));
    QLabel *date = plainLabel(_formatDate(LeadRecord::textOf(note, "created_at")), card, 12);
    date->setObjectName(QStringLiteral("noteDate"));
    second->addWidget(date, 1);
    const Json::Array notify = notifyOf(note);
    // Two checks are needed: the note may notify nobody, and ids that match no known employee give
    // a null row even when the array isn't empty.
    if (!notify.empty()) {
        if (QWidget *avatars = buildEmployeesAvatar(notify))
            second->addWidget(avatars, 0, Qt::AlignRight);
    }
    column->addLayout(second);

    // Only a note that records a change of a field gets this third line. With attribute "status",
    // old value "New" and new value "Won" it reads "status: New → Won", the old value struck
    // through; without an old value it reads "status: Won".
    if (const std::optional<QString> attribute = LeadRecord::textOf(note, "change_attribute")) {
        auto *third = new QHBoxLayout;
        third->setSpacing(6);
        third->addWidget(MaterialIcon::label(MaterialIcon::sync, 16, grey, card));
        // The label renders rich text, so each value from the note is escaped before it goes into
        // the markup; otherwise a "<" in a value would be read as a tag.
        QString line = QStringLiteral("<b>%1: </b>").arg(attribute->toHtmlEscaped());
        if (const std::optional<QString> old = LeadRecord::textOf(note, "old_value"))
            line += QStringLiteral("<s style=\"color:%1\">%2 → </s>").arg(grey.name(), old->toHtmlEscaped());
        line += QStringLiteral("<b style=\"color:%1\">%2</b>")
                    .arg(changeBlue.name(), LeadRecord::textOrEmpty(note, "new_value").toHtmlEscaped());
        auto *change = new QLabel(line, card);
        change->setObjectName(QStringLiteral("changeLine"));
        change->setTextFormat(Qt::RichText);
        change->setWordWrap(true);
        third->addWidget(change, 1);
        column->addLayout(third);
    }
    return card;
}

// ---- details sheet ----

QWidget *LeadsDetailsScreen::_buildDetailRow(const QString &label, const QString &value)
{
    auto *row = new QWidget;
    row->setObjectName(QStringLiteral("detailRow"));
    auto *line = new QHBoxLayout(row);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(8);
    line->addWidget(MaterialIcon::label(MaterialIcon::schedule, 18, grey, row));
    line->addWidget(plainLabel(label + QLatin1Char(':'), row, 14, QFont::Medium));
    QLabel *text = plainLabel(value, row);
    text->setObjectName(QStringLiteral("detailValue"));
    line->addWidget(text, 1);
    return row;
}

// The note is taken by value so that the coroutine has its own copy: the card whose tap started it
// can be removed by a reload while the sheet is open.
QCoro::Task<> LeadsDetailsScreen::_showNoteDetails(Json::Object note)
{
    Navigator *navigator = Navigator::of(this);
    if (!navigator)
        co_return;
    // Wraps a part in a bordered frame and takes it over as a child. The name serves both as
    // object name and as style selector, so it must be a valid identifier and the border doesn't
    // reach the content.
    const auto box = [](QWidget *content, const char *name) {
        auto *frame = new QFrame;
        frame->setObjectName(QLatin1String(name));
        frame->setStyleSheet(QStringLiteral("#%1 { background: #FAFAFA; border: 1px solid #E0E0E0;"
                                            " border-radius: 12px; }")
                                 .arg(QLatin1String(name)));
        auto *inside = new QVBoxLayout(frame);
        inside->setContentsMargins(12, 12, 12, 12);
        inside->setSpacing(8);
        content->setParent(frame);
        inside->addWidget(content);
        return frame;
    };

    auto *sheet = new QFrame;
    sheet->setObjectName(QStringLiteral("noteDetailsSheet"));
    sheet->setAttribute(Qt::WA_StyledBackground);
    sheet->setStyleSheet(QStringLiteral("#noteDetailsSheet { background: white; border-top-left-radius: 28px;"
                                        " border-top-right-radius: 28px; }"));
    auto *column = new QVBoxLayout(sheet);
    column->setContentsMargins(16, 16, 16, 16);
    column->setSpacing(12);

    auto *header = new QHBoxLayout;
    header->addWidget(plainLabel(translated("Resources.Labels.note"), sheet, 18, QFont::Bold), 1);
    auto *close = new QToolButton(sheet);
    close->setObjectName(QStringLiteral("closeSheet"));
    close->setAutoRaise(true);
    close->setCursor(Qt::PointingHandCursor);
    close->setIcon(MaterialIcon::icon(MaterialIcon::close, 24, darkText));
    header->addWidget(close);
    column->addLayout(header);

    auto *scroll = new QScrollArea(sheet);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto *inside = new QWidget;
    auto *parts = new QVBoxLayout(inside);
    parts->setContentsMargins(0, 0, 0, 0);
    parts->setSpacing(12);
    // Made without a parent, as box gives it one.
    parts->addWidget(box(noteHtml(note, 15, "1.8", nullptr), "sheetText"));
    if (hasVoiceNote(note)) {
        auto *voice = new QWidget;
        auto *voiceColumn = new QVBoxLayout(voice);
        voiceColumn->setContentsMargins(0, 0, 0, 0);
        voiceColumn->addWidget(plainLabel(translated("Models.Leads.voice_note"), voice, 14, QFont::DemiBold));
        const Json::Value link = CacheHelper::getData(QStringLiteral("link"));
        // A cached link that isn't a string leaves the address empty. For note 7 the player gets
        // the link followed by "api/lead-notes/7/voice-note". No slash is put between them, so the
        // link has to end with its own. The note's "voice_note" value only decides whether the
        // player appears; it isn't part of the address.
        const QString address = link.is_string() ? Json::toQString(link.get_string()) : QString();
        voiceColumn->addWidget(new WindowsAudioPlayerWidget(address + QStringLiteral("api/lead-notes/") +
                                                                LeadRecord::textOrEmpty(note, "id") +
                                                                QStringLiteral("/voice-note"),
                                                            true, voice));
        parts->addWidget(box(voice, "sheetVoice"));
    }
    parts->addWidget(box(
        _buildDetailRow(translated("Models.Customer.created_at"), _formatDate(LeadRecord::textOf(note, "created_at"))),
        "sheetCreated"));
    parts->addStretch();
    scroll->setWidget(inside);
    column->addWidget(scroll, 1);
    // Added to the sheet's column, not to the scrolled part, so the notified employees stay in
    // view below a long note. The frame is there even when nobody was notified.
    column->addWidget(box(buildHorizontalScrollableAvatars(notifyOf(note)), "sheetEmployees"));

    const QPointer<Navigator> route(navigator);
    // As in the employees dialog, the sheet is the connection's context and the navigator is held
    // weakly.
    connect(close, &QToolButton::clicked, sheet, [route, sheet] {
        if (route)
            route->close(sheet);
    });
    RouteOptions options;
    options.kind = RouteKind::BottomSheet;
    options.scrollControlled = true;
    co_await navigator->push(sheet, options);
}
