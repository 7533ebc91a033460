/*
 * Assembles the page's widgets once, while it is constructed, and from then on only writes new
 * values into them. Control runs in a circle: buttons and keys call the phone service or change
 * the dial text, their signals lead to build(), and build() reads both and sets labels, colours,
 * button states and lists. The click handlers therefore set no label themselves. The helpers that
 * create the parts have to run before the first build(), which uses their pointers unchecked. The
 * two halves sit in a grid that places them beside or below each other by its own width.
 */
#include "modules/calls/calls_screen.h"

#include "modules/calls/calls_widgets.h"
#include "modules/calls/services/phone_service.h"
#include "shared/components/scroll_column.h"
#include "shared/network/color_manager.h"
#include "shared/utilities/app_theme.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>

#include <iterator>

namespace {

namespace Tone {
// The shared colours for phone and presence states; _statusTone() picks one by the state's text,
// and build() also takes some directly for dots, counts and buttons.
const QColor green(0x2C, 0xBC, 0x7B);
const QColor orange(0xF6, 0xA5, 0x4B);
const QColor blue(0x3C, 0x8D, 0xFF);
const QColor red(0xF0, 0x5D, 0x5E);
const QColor grey(0x7D, 0x8E, 0xA5);
} // namespace Tone

// Marks what is in working order: the extension badge, a live PBX, an enabled phone and the "Yes"
// of the registration card.
const QColor signalGreen(0x57, 0xD3, 0xA4);
const QColor noRed(0xF0, 0x6A, 0x6A);
const QColor idleQueue(0x87, 0xA1, 0xBE);
const QColor purple = ColorManager::mainColor;
const QColor muteDark(0x33, 0x3A, 0x56);
const QColor shellText(0xFF, 0xFF, 0xFF);
const QColor shellMuted(0x9D, 0xAA, 0xCB);
const QColor mutedText(0x64, 0x74, 0x8B);
const QColor cardBorder(0xE6, 0xEC, 0xF4);

// A label that shows its text as typed, never as markup.
QLabel *plainLabel(const QString &text, int size, int weight, const QColor &color, QWidget *parent)
{
    auto *label = new QLabel(parent);
    label->setTextFormat(Qt::PlainText);
    label->setText(text);
    QFont font(AppTheme::textTheme().bodyMedium.family);
    font.setPixelSize(size);
    font.setWeight(QFont::Weight(weight));
    label->setFont(font);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, color);
    label->setPalette(palette);
    return label;
}

// build() runs for each change of the service or the dial text, so a label is written to only when
// its text really differs.
void setTextIfChanged(QLabel *label, const QString &text)
{
    if (label->text() != text)
        label->setText(text);
}

// Returns the first value that is both present and not empty, so the order of the list is the
// order of preference. An extension set to an empty string followed by the username "desk1" gives
// "desk1"; if neither holds text, the fallback is returned. The list holds pointers to spare
// copying the strings, and they must not be null, since they are followed unchecked.
QString firstOf(std::initializer_list<const std::optional<QString> *> values, const QString &fallback)
{
    for (const std::optional<QString> *value : values)
        if (*value && !(*value)->isEmpty())
            return **value;
    return fallback;
}

// The entries as rows of the view, or the empty panel when there are none.
template <typename Entry, typename Row>
void showRows(const QList<Entry> &entries, Row (*rowOf)(const Entry &), PaintedRowsOf<Row> &view, QWidget &empty)
{
    QList<Row> rows;
    rows.reserve(entries.size());
    for (const Entry &entry : entries)
        rows.append(rowOf(entry));
    // Both visibilities are settled before setRows(), because the list is moved from there and its
    // emptiness can't be relied on afterwards. Exactly one of the two widgets is switched on.
    view.setVisible(!rows.isEmpty());
    empty.setVisible(rows.isEmpty());
    view.setRows(std::move(rows));
}

struct KeypadEntry {
    const char *key;
    const char *letters;
};

// Listed row by row as on a telephone, three keys to a row; _buildKeypad() derives the grid cell
// from the position here, so inserting or moving an entry shifts the keys after it.
constexpr KeypadEntry keypad[] = {{"1", ""},     {"2", "ABC"}, {"3", "DEF"},  {"4", "GHI"}, {"5", "JKL"}, {"6", "MNO"},
                                  {"7", "PQRS"}, {"8", "TUV"}, {"9", "WXYZ"}, {"*", ""},    {"0", "+"},   {"#", ""}};

} // namespace

CallsScreen::CallsScreen(QWidget *parent) : CallsScreen(PhoneService::instance(), parent) {}

// The order matters: first the parts, then the connections, then a first build(), and initialize()
// last, so that whatever the service announces meanwhile finds a finished page.
CallsScreen::CallsScreen(PhoneService &service, QWidget *parent)
    : TitledPage(QStringLiteral("Calls"), parent), phoneService(service)
{
    setObjectName(QStringLiteral("CallsScreen"));
    _refresh = addAction(MaterialIcon::refresh, QStringLiteral("refresh"));
    _refresh->setToolTip(QStringLiteral("Refresh"));
    // The same call that initState() makes when the page opens; the outcome reaches the page
    // through the changed signal.
    connect(_refresh, &QToolButton::clicked, this, [this] { phoneService.initialize(); });

    // The page's own margins go, so that the scroll area reaches the edges; the grid inside brings
    // its margin of 18 instead.
    body()->setContentsMargins(0, 0, 0, 0);
    const ScrollColumn scroll = scrollColumn(this, 0, 0);
    scroll.area->setObjectName(QStringLiteral("callsScroll"));
    body()->addWidget(scroll.area);
    _body = new ResponsiveGrid(sideBySideWidth, 2, 1, scroll.content);
    _body->setObjectName(QStringLiteral("callsBody"));
    _body->setMargins(18);
    _body->setSpacing(18);
    // Applies to the two-column form only. A grid 1154 wide keeps 1100 after two margins and one
    // gap of 18, of which the dialer gets about 500 and the live status about 600.
    _body->setWideWeights({5, 6});
    // Keeps each half at its own height at the top; otherwise the shorter card would be stretched
    // to the height of the taller one.
    _body->setTopAligned(true);
    _body->addItem(_buildDialerShell());
    _body->addItem(_buildLiveStatusColumn());
    scroll.column->addWidget(_body);
    // Takes up spare height below the grid, so that a short page stays at the top of the scroll
    // area.
    scroll.column->addStretch(1);

    connect(&phoneService, &PhoneService::changed, this, &CallsScreen::build);
    // Every change of the dial text, typed or tapped, redraws the page.
    connect(&dialController, &TextEditingController::textChanged, this, [this](const QString &text) {
        // After typing, the field already holds this text and is left alone, which keeps the
        // cursor where the user was editing. After a keypad tap or a backspace it lags behind, so
        // it is written and the cursor goes to the end.
        if (_dialField->text() != text) {
            _dialField->setText(text);
            _dialField->setCursorPosition(int(text.size()));
        }
        build();
    });
    // Shows the service's present state at once, without waiting for a signal; the service may
    // have been at work before this page was opened.
    build();
    initState();
}

// Closing releases the dial text; the phone, its call and its poll go on.
CallsScreen::~CallsScreen() = default;

void CallsScreen::initState()
{
    phoneService.initialize();
}

// Compares the raw state name without regard to case, so "In_Call" becomes "in_call" and gives
// orange. Underscores have to be still in place: "in call" would match nothing and end, like any
// unknown state, in grey.
QColor CallsScreen::_statusTone(const QString &text)
{
    const QString state = text.toLower();
    if (state == QLatin1String("available") || state == QLatin1String("registered") || state == QLatin1String("idle"))
        return Tone::green;
    if (state == QLatin1String("busy") || state == QLatin1String("busy_on_call") || state == QLatin1String("in_call"))
        return Tone::orange;
    if (state == QLatin1String("ringing"))
        return Tone::blue;
    if (state == QLatin1String("offline") || state == QLatin1String("not_registered") ||
        state == QLatin1String("unregistered"))
        return Tone::red;
    return Tone::grey;
}

ExtensionRow CallsScreen::extensionRow(const PbxExtensionStatus &extension)
{
    // The underscores are replaced in a copy for display, "busy_on_call" becoming "busy on call";
    // the tone below is taken from the untouched state, which _statusTone() needs.
    QString state = extension.state;
    state.replace(QLatin1Char('_'), QLatin1Char(' '));
    return ExtensionRow{QStringLiteral("Ext ") + extension.extension, extension.employeeName.value_or(QString()), state,
                        _statusTone(extension.state)};
}

QueueCard CallsScreen::queueCard(const PbxQueueStatus &queue)
{
    QueueCard card;
    card.name = queue.name;
    const qsizetype waiting = queue.calls.size();
    // Only exactly one call drops the plural: "0 calls", "1 call", "2 calls".
    card.count = QString::number(waiting) + QStringLiteral(" call") + (waiting == 1 ? QString() : QStringLiteral("s"));
    card.countColor = waiting > 0 ? Tone::orange : idleQueue;
    // Without a ring number the line keeps its default value, rather than showing "Ring" with
    // nothing after it.
    if (queue.ringNumber && !queue.ringNumber->isEmpty())
        card.ring = QStringLiteral("Ring ") + *queue.ringNumber;
    // Each waiting caller becomes a pair of texts, for example "Reception (204)" and "35s", in the
    // order the queue lists them.
    for (const PbxQueueCall &call : queue.calls)
        card.calls.append({call.callerName + QStringLiteral(" (") + call.callerNumber + QLatin1Char(')'),
                           QString::number(call.waitSeconds) + QLatin1Char('s')});
    card.emptyText = QStringLiteral("No active queue calls.");
    return card;
}

ParkedRow CallsScreen::parkedRow(const PbxParkedCall &call)
{
    return ParkedRow{call.slot, call.callerLabel, QStringLiteral("Parked by ") + call.parkedBy, call.duration};
}

void CallsScreen::build()
{
    // Read through a const reference: a redraw that changed the service could set off the changed
    // signal and so call itself again.
    const PhoneService &service = phoneService;
    const std::optional<PhoneSettingsModel> &settings = service.settings();
    const bool registered = service.registrationState() == SipRegistrationState::Registered;
    const std::optional<SipCall> &call = service.currentCall();

    // The desk phone.
    _extensionBadge->setValue(settings ? firstOf({&settings->extension(), &settings->username()}, QStringLiteral("-"))
                                       : QStringLiteral("-"),
                              signalGreen);
    // The text names the exact registration state, while the dot knows two cases: green when
    // registered, red for everything else.
    _sipBadge->setValue(identifierText(service.registrationState()),
                        _statusTone(registered ? QStringLiteral("registered") : QStringLiteral("offline")));
    _pbxBadge->setValue(service.pbxStatus().message, service.pbxStatus().isLive ? signalGreen : Tone::orange);
    _orb->setColor(service.phoneEnabled() ? signalGreen : Tone::red);

    // The two lines trade roles with a call. Without one, the headline is the service's status and
    // the line below gives the caller ID, else the domain, else "Phone ready". During a call the
    // headline is the other party, by display name or else by identity, and the status moves to
    // the line below.
    QString headline = service.statusText();
    QString subline;
    if (call) {
        headline = !call->remoteDisplayName.isEmpty() ? call->remoteDisplayName
                   : !call->remoteIdentity.isEmpty()  ? call->remoteIdentity
                                                      : QStringLiteral("Ready");
        subline = service.statusText();
    } else {
        subline = settings ? firstOf({&settings->callerId(), &settings->domain()}, QStringLiteral("Phone ready"))
                           : QStringLiteral("Phone ready");
    }
    setTextIfChanged(_headline, headline);
    setTextIfChanged(_subline, subline);
    // Depends on the dial text alone, which is one reason why a change of that text runs build()
    // too.
    _backspace->setEnabled(!dialController.text().isEmpty());

    _call->setEnabled(service.canCall());
    // One button serves two purposes. While a call comes in it answers and is enabled; otherwise
    // it hangs up and is enabled only if there is a call. _onAnswerOrHangup() asks the same
    // question on a click, so the label and the action follow one rule.
    if (service.isIncomingCall()) {
        _answerOrHangup->setLook(QStringLiteral("Answer"), MaterialIcon::callReceived, Tone::blue);
        _answerOrHangup->setEnabled(true);
    } else {
        _answerOrHangup->setLook(QStringLiteral("Hang up"), MaterialIcon::callEnd, Tone::red);
        _answerOrHangup->setEnabled(call.has_value());
    }
    // The label names what a click will do, the icon shows how things stand now: a muted call
    // reads "Unmute" beside the crossed-out microphone.
    if (service.isMuted())
        _mute->setLook(QStringLiteral("Unmute"), MaterialIcon::micOff, muteDark);
    else
        _mute->setLook(QStringLiteral("Mute"), MaterialIcon::mic, muteDark);
    _mute->setEnabled(call.has_value());

    // The live status.
    const PbxLiveStatusModel &pbx = service.pbxStatus();
    // The indices follow the order in which _buildInsightStrip() creates the cards. The counts are
    // filled in even when the sections below are hidden.
    _insightCards[0]->setValue(registered ? QStringLiteral("Yes") : QStringLiteral("No"),
                               registered ? signalGreen : noRed);
    _insightCards[1]->setValue(QString::number(pbx.extensions.size()), Tone::blue);
    _insightCards[2]->setValue(QString::number(pbx.queues.size()), Tone::orange);
    _insightCards[3]->setValue(QString::number(pbx.parkedCalls.size()), purple);

    // Settings that are not there count as no access. Then the three sections give way to the
    // notice, and their lists keep their old rows until access returns, when this same pass
    // refills them.
    const bool sections = settings && settings->hasPbxStatusAccess();
    _extensionsSection->setVisible(sections);
    _queuesSection->setVisible(sections);
    _parkedSection->setVisible(sections);
    _notice->setVisible(!sections);
    if (sections) {
        _buildExtensionsList();
        _buildQueuesList();
        _buildParkedCallsList();
    } else {
        // The message is joined to a second sentence that begins with the full stop, so the
        // message itself should come without one.
        setTextIfChanged(_noticeText,
                         (settings ? settings->pbxAccessMessage() : QStringLiteral("PBX live status unavailable")) +
                             QStringLiteral(". Calling still works as long as SIP is registered."));
    }
}

QWidget *CallsScreen::_buildDialerShell()
{
    // The invalid border colour tells CardFrame to draw no outline. The card has no parent yet;
    // adding it to the page's grid gives it one.
    auto *shell = new CardFrame(ColorManager::mainColorDark, QColor(), 26);
    shell->setGradientEnd(QColor(0x2C, 0x25, 0x6B));
    shell->setObjectName(QStringLiteral("dialerShell"));
    // Set before anything else is created, because the helpers for the badges, orb, keypad and
    // call buttons use it as their parent.
    _dialer = shell;
    auto *column = new QVBoxLayout(shell);
    column->setContentsMargins(22, 22, 22, 22);
    column->setSpacing(14);

    auto *top = new QHBoxLayout;
    top->setSpacing(12);
    auto *titles = new QVBoxLayout;
    titles->setSpacing(12);
    titles->addWidget(plainLabel(QStringLiteral("Desk Phone"), 20, QFont::Bold, shellText, shell));
    auto *badges = new QHBoxLayout;
    badges->setSpacing(8);
    badges->addWidget(_buildTopBadge(_extensionBadge, QStringLiteral("Extension")), 1);
    badges->addWidget(_buildTopBadge(_sipBadge, QStringLiteral("SIP")), 1);
    badges->addWidget(_buildTopBadge(_pbxBadge, QStringLiteral("PBX")), 1);
    titles->addLayout(badges);
    top->addLayout(titles, 1);
    top->addWidget(_buildSignalOrb(), 0, Qt::AlignTop);
    column->addLayout(top);
    column->addSpacing(6);

    // The headline and the line below start empty and get their text from the first build(). Both
    // wrap, so a long name grows downwards instead of widening the card.
    _headline = plainLabel(QString(), 28, QFont::Bold, shellText, shell);
    _headline->setObjectName(QStringLiteral("headline"));
    _headline->setAlignment(Qt::AlignCenter);
    _headline->setWordWrap(true);
    column->addWidget(_headline);
    _subline = plainLabel(QString(), 14, QFont::Normal, shellMuted, shell);
    _subline->setObjectName(QStringLiteral("subline"));
    _subline->setAlignment(Qt::AlignCenter);
    _subline->setWordWrap(true);
    column->addWidget(_subline);
    column->addSpacing(4);

    auto *dial = new QHBoxLayout;
    dial->setSpacing(8);
    _dialField = new QLineEdit(shell);
    _dialField->setObjectName(QStringLiteral("dialField"));
    _dialField->setPlaceholderText(QStringLiteral("Enter number or extension"));
    // Only a hint for on-screen keyboards. Other characters can still be typed or pasted, and
    // _onBackspace() allows for that.
    _dialField->setInputMethodHints(Qt::ImhDialableCharactersOnly);
    _dialField->setStyleSheet(QStringLiteral("QLineEdit { background: rgba(255, 255, 255, 18); color: white; "
                                             "border: 1px solid rgba(255, 255, 255, 40); border-radius: 14px; "
                                             "padding: 10px 14px; font-size: 24px; font-weight: 600; }"
                                             "QLineEdit:focus { border: 1px solid rgba(255, 255, 255, 120); }"));
    // The style sheet colours the typed text; the placeholder gets its muted colour through the
    // palette.
    QPalette field = _dialField->palette();
    field.setColor(QPalette::PlaceholderText, shellMuted);
    _dialField->setPalette(field);
    // textEdited comes from the user's edits and not from setText(), so when the dial text is
    // written back into the field it doesn't return here in a loop.
    connect(_dialField, &QLineEdit::textEdited, this, [this](const QString &text) { dialController.setText(text); });
    dial->addWidget(_dialField, 1);
    _backspace = new QToolButton(shell);
    _backspace->setObjectName(QStringLiteral("backspace"));
    _backspace->setAccessibleName(QStringLiteral("Backspace"));
    _backspace->setAutoRaise(true);
    _backspace->setIconSize(QSize(26, 26));
    _backspace->setIcon(MaterialIcon::icon(MaterialIcon::backspace, 26, shellText));
    _backspace->setFixedSize(48, 48);
    connect(_backspace, &QToolButton::clicked, this, &CallsScreen::_onBackspace);
    dial->addWidget(_backspace);
    column->addLayout(dial);

    column->addWidget(_buildKeypad());
    column->addWidget(_buildCallActions());
    return shell;
}

// Takes the member pointer by reference, so one helper can create a badge and store it in the
// right field. The caption doubles as the object name.
QWidget *CallsScreen::_buildTopBadge(TopBadge *&badge, const QString &caption)
{
    badge = new TopBadge(caption, _dialer);
    badge->setObjectName(caption);
    return badge;
}

QWidget *CallsScreen::_buildSignalOrb()
{
    _orb = new SignalOrb(_dialer);
    _orb->setObjectName(QStringLiteral("signalOrb"));
    return _orb;
}

QWidget *CallsScreen::_buildKeypad()
{
    auto *pad = new QWidget(_dialer);
    pad->setObjectName(QStringLiteral("keypad"));
    // A phone's keys keep their order in every language.
    pad->setLayoutDirection(Qt::LeftToRight);
    auto *grid = new QGridLayout(pad);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setSpacing(10);
    // Index 10, the "0", lands in row 3, column 1, below the "8" at index 7 in row 2, column 1.
    for (int index = 0; index < int(std::size(keypad)); ++index) {
        auto *key =
            new KeypadKey(QString::fromLatin1(keypad[index].key), QString::fromLatin1(keypad[index].letters), pad);
        // With their own widths ignored, the keys share the row evenly and can shrink with the
        // card.
        QSizePolicy policy = key->sizePolicy();
        policy.setHorizontalPolicy(QSizePolicy::Ignored);
        key->setSizePolicy(policy);
        // The key is the sender as well as the captured pointer, so the connection ends with it
        // and the pointer can't be used afterwards.
        connect(key, &QAbstractButton::clicked, this, [this, key] { _onKeyTap(key->key()); });
        grid->addWidget(key, index / 3, index % 3);
        _keys.append(key);
    }
    return pad;
}

// Three buttons side by side from a width of 420, one below the other under that.
QWidget *CallsScreen::_buildCallActions()
{
    _actions = new ResponsiveGrid(actionRowWidth, 3, 1, _dialer);
    _actions->setObjectName(QStringLiteral("callActions"));
    _actions->setSpacing(10);
    _call = _buildActionButton();
    _call->setObjectName(QStringLiteral("call"));
    // This look never changes, so it is set here; the other two buttons get theirs from build(),
    // according to the call.
    _call->setLook(QStringLiteral("Call"), MaterialIcon::call, Tone::green);
    // The dial text is passed on as it stands; whether the button can be clicked at all is decided
    // by canCall() in build().
    connect(_call, &QAbstractButton::clicked, this, [this] { phoneService.makeCall(dialController.text()); });
    _answerOrHangup = _buildActionButton();
    _answerOrHangup->setObjectName(QStringLiteral("answerOrHangup"));
    connect(_answerOrHangup, &QAbstractButton::clicked, this, &CallsScreen::_onAnswerOrHangup);
    _mute = _buildActionButton();
    _mute->setObjectName(QStringLiteral("mute"));
    connect(_mute, &QAbstractButton::clicked, this, [this] { phoneService.toggleMute(); });
    _actions->addItem(_call);
    _actions->addItem(_answerOrHangup);
    _actions->addItem(_mute);
    return _actions;
}

ActionButton *CallsScreen::_buildActionButton()
{
    return new ActionButton(_dialer);
}

QWidget *CallsScreen::_buildLiveStatusColumn()
{
    // Created without a parent and adopted when the page's grid takes it in. It has to exist
    // before the helpers below run, since they create their widgets on it.
    _live = new QWidget;
    _live->setObjectName(QStringLiteral("liveStatus"));
    auto *column = new QVBoxLayout(_live);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(18);
    column->addWidget(_buildInsightStrip());

    _extensions = new ExtensionRowsView(_live);
    _extensions->setObjectName(QStringLiteral("extensionsList"));
    _extensionsEmpty = new EmptyPanel(QStringLiteral("No extension data yet."), _live);
    _extensionsSection =
        _buildStatusSection(MaterialIcon::supportAgent, QStringLiteral("Extensions"),
                            QStringLiteral("Live extension presence across the PBX"), _extensions, _extensionsEmpty);
    _queues = new QueueCardsView(_live);
    _queues->setObjectName(QStringLiteral("queuesList"));
    _queuesEmpty = new EmptyPanel(QStringLiteral("No ring group data yet."), _live);
    _queuesSection = _buildStatusSection(MaterialIcon::groups, QStringLiteral("Ring Groups"),
                                         QStringLiteral("Queues and waiting callers"), _queues, _queuesEmpty);
    _parked = new ParkedRowsView(_live);
    _parked->setObjectName(QStringLiteral("parkedCallsList"));
    _parkedEmpty = new EmptyPanel(QStringLiteral("No parked calls right now."), _live);
    _parkedSection = _buildStatusSection(MaterialIcon::localParking, QStringLiteral("Parked Calls"),
                                         QStringLiteral("Current parking slots and durations"), _parked, _parkedEmpty);
    column->addWidget(_extensionsSection);
    column->addWidget(_queuesSection);
    column->addWidget(_parkedSection);
    column->addWidget(_buildPbxAccessNotice());
    return _live;
}

// Four cards in a row from a width of 760, two rows of two below that.
QWidget *CallsScreen::_buildInsightStrip()
{
    _insights = new ResponsiveGrid(insightRowWidth, 4, 2, _live);
    _insights->setObjectName(QStringLiteral("insightStrip"));
    _insights->setSpacing(12);
    // build() addresses these cards by index, so a change of order here has to be made there as
    // well.
    _insightCards = {_buildInsightCard(MaterialIcon::phoneInTalk, QStringLiteral("Registered")),
                     _buildInsightCard(MaterialIcon::supportAgent, QStringLiteral("Extensions")),
                     _buildInsightCard(MaterialIcon::groups, QStringLiteral("Queues")),
                     _buildInsightCard(MaterialIcon::localParking, QStringLiteral("Parked"))};
    // The const view keeps the loop from detaching the list, which would copy it if it were
    // shared.
    for (InsightCard *card : std::as_const(_insightCards))
        _insights->addItem(card);
    return _insights;
}

InsightCard *CallsScreen::_buildInsightCard(MaterialIcon::Glyph glyph, const QString &caption)
{
    auto *card = new InsightCard(glyph, caption, _live);
    card->setObjectName(caption);
    return card;
}

QWidget *CallsScreen::_buildStatusSection(MaterialIcon::Glyph glyph, const QString &title, const QString &subtitle,
                                          QWidget *list, EmptyPanel *empty)
{
    auto *card = new CardFrame(Qt::white, cardBorder, 20, _live);
    card->setObjectName(title);
    auto *column = new QVBoxLayout(card);
    column->setContentsMargins(18, 18, 18, 18);
    column->setSpacing(14);
    auto *header = new QHBoxLayout;
    header->setSpacing(12);
    header->addWidget(MaterialIcon::label(glyph, 26, ColorManager::mainColor, card), 0, Qt::AlignTop);
    auto *titles = new QVBoxLayout;
    titles->setSpacing(2);
    titles->addWidget(plainLabel(title, 16, QFont::DemiBold, ColorManager::black, card));
    titles->addWidget(plainLabel(subtitle, 12, QFont::Normal, mutedText, card));
    header->addLayout(titles, 1);
    column->addLayout(header);
    // The list and its empty panel arrive as children of the status column and move into the card,
    // so hiding the section hides both. Within the card, showRows() switches between them.
    list->setParent(card);
    empty->setParent(card);
    column->addWidget(list);
    column->addWidget(empty);
    return card;
}

QWidget *CallsScreen::_buildPbxAccessNotice()
{
    auto *card = new CardFrame(Qt::white, cardBorder, 20, _live);
    card->setObjectName(QStringLiteral("pbxAccessNotice"));
    // Kept so that build() can show the notice exactly when the three sections are hidden.
    _notice = card;
    auto *row = new QHBoxLayout(card);
    row->setContentsMargins(18, 18, 18, 18);
    row->setSpacing(14);
    row->addWidget(MaterialIcon::label(MaterialIcon::cloudOff, 30, Tone::orange, card), 0, Qt::AlignTop);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(6);
    texts->addWidget(
        plainLabel(QStringLiteral("PBX Panels Unavailable"), 16, QFont::DemiBold, ColorManager::black, card));
    _noticeText = plainLabel(QString(), 13, QFont::Normal, mutedText, card);
    _noticeText->setObjectName(QStringLiteral("pbxAccessText"));
    _noticeText->setWordWrap(true);
    texts->addWidget(_noticeText);
    row->addLayout(texts, 1);
    return card;
}

// Like its two siblings, called from build() only when there is access to the PBX status. The
// static row function goes in as a pointer, from which showRows() works out the entry and row
// types.
void CallsScreen::_buildExtensionsList()
{
    showRows(phoneService.pbxStatus().extensions, &CallsScreen::extensionRow, *_extensions, *_extensionsEmpty);
}

void CallsScreen::_buildQueuesList()
{
    showRows(phoneService.pbxStatus().queues, &CallsScreen::queueCard, *_queues, *_queuesEmpty);
}

void CallsScreen::_buildParkedCallsList()
{
    showRows(phoneService.pbxStatus().parkedCalls, &CallsScreen::parkedRow, *_parked, *_parkedEmpty);
}

// The key is added at the end of the dial text, wherever the cursor stands in the field, and the
// cursor follows to the end. The tone goes out for tapped keys alone; typing in the field changes
// the text without sending one.
void CallsScreen::_onKeyTap(const QString &key)
{
    dialController.setText(dialController.text() + key);
    _dialField->setCursorPosition(int(_dialField->text().size()));
    phoneService.sendDtmf(key);
}

// Removes from the end of the text, not at the cursor. The button is disabled for an empty text,
// but the check is needed all the same, because the code below reads the last character.
void CallsScreen::_onBackspace()
{
    QString text = dialController.text();
    if (text.isEmpty())
        return;
    // A character outside the basic plane goes as a whole.
    const bool pair = text.size() >= 2 && text.back().isLowSurrogate() && text.at(text.size() - 2).isHighSurrogate();
    // The text is counted in UTF-16 units: "123" loses one, while "12" followed by an emoji has
    // four units and loses two. Taking one there would leave half a character. The length test
    // before it keeps the look at the second-last unit within the text.
    text.chop(pair ? 2 : 1);
    dialController.setText(text);
    _dialField->setCursorPosition(int(_dialField->text().size()));
}

// Asks the service at the moment of the click instead of going by the button's label, which dates
// from the last redraw.
void CallsScreen::_onAnswerOrHangup()
{
    if (phoneService.isIncomingCall())
        phoneService.answerCall();
    else
        phoneService.hangupCall();
}
