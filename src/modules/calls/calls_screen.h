#pragma once

#include "modules/calls/pbx_rows.h"
#include "platform/text_editing_controller.h"
#include "platform/titled_page.h"

#include <QList>

class ActionButton;
class CardFrame;
class EmptyPanel;
class InsightCard;
class KeypadKey;
class PhoneService;
class QLabel;
class QLineEdit;
class ResponsiveGrid;
class SignalOrb;
class TopBadge;
struct PbxExtensionStatus;
struct PbxParkedCall;
struct PbxQueueStatus;

// The telephony page: the desk phone with its state, the dial field, the
// keypad and the call buttons, and beside or below it the PBX's extensions,
// ring groups and parked calls. It works on the phone service and owns
// nothing but the dial text; every change the service announces redraws it
// in place.
class CallsScreen : public TitledPage {
    Q_OBJECT
public:
    // Widths, measured on the part that is given them.
    static constexpr int sideBySideWidth = 960;
    static constexpr int insightRowWidth = 760;
    static constexpr int actionRowWidth = 420;

    // On the application's phone service.
    explicit CallsScreen(QWidget *parent = nullptr);
    explicit CallsScreen(PhoneService &service, QWidget *parent = nullptr);
    ~CallsScreen() override;

    // The colour of a presence or registration state, by its lower-cased text.
    static QColor _statusTone(const QString &text);

    PhoneService &phoneService;
    TextEditingController dialController;

    // The page's parts.
    QToolButton *refreshButton() const { return _refresh; }
    ResponsiveGrid *bodyGrid() const { return _body; }
    QWidget *dialerShell() const { return _dialer; }
    QWidget *liveStatusColumn() const { return _live; }
    TopBadge *extensionBadge() const { return _extensionBadge; }
    TopBadge *sipBadge() const { return _sipBadge; }
    TopBadge *pbxBadge() const { return _pbxBadge; }
    SignalOrb *signalOrb() const { return _orb; }
    QLabel *headline() const { return _headline; }
    QLabel *subline() const { return _subline; }
    QLineEdit *dialField() const { return _dialField; }
    QToolButton *backspaceButton() const { return _backspace; }
    const QList<KeypadKey *> &keypadKeys() const { return _keys; }
    ResponsiveGrid *callActions() const { return _actions; }
    ActionButton *callButton() const { return _call; }
    // "Answer" while an incoming call rings, "Hang up" otherwise.
    ActionButton *answerOrHangupButton() const { return _answerOrHangup; }
    ActionButton *muteButton() const { return _mute; }
    ResponsiveGrid *insightStrip() const { return _insights; }
    const QList<InsightCard *> &insightCards() const { return _insightCards; }
    QWidget *extensionsSection() const { return _extensionsSection; }
    QWidget *queuesSection() const { return _queuesSection; }
    QWidget *parkedSection() const { return _parkedSection; }
    QWidget *pbxAccessNotice() const { return _notice; }
    QLabel *pbxAccessText() const { return _noticeText; }
    ExtensionRowsView *extensionsList() const { return _extensions; }
    QueueCardsView *queuesList() const { return _queues; }
    ParkedRowsView *parkedCallsList() const { return _parked; }
    EmptyPanel *extensionsEmpty() const { return _extensionsEmpty; }
    EmptyPanel *queuesEmpty() const { return _queuesEmpty; }
    EmptyPanel *parkedEmpty() const { return _parkedEmpty; }

    // The rows as the panels show them.
    static ExtensionRow extensionRow(const PbxExtensionStatus &extension);
    static QueueCard queueCard(const PbxQueueStatus &queue);
    static ParkedRow parkedRow(const PbxParkedCall &call);

private:
    void initState();
    // Redraws the page from the service and the dial text.
    void build();

    QWidget *_buildDialerShell();
    QWidget *_buildTopBadge(TopBadge *&badge, const QString &caption);
    QWidget *_buildSignalOrb();
    QWidget *_buildKeypad();
    QWidget *_buildCallActions();
    ActionButton *_buildActionButton();
    QWidget *_buildLiveStatusColumn();
    QWidget *_buildInsightStrip();
    InsightCard *_buildInsightCard(MaterialIcon::Glyph glyph, const QString &caption);
    QWidget *_buildStatusSection(MaterialIcon::Glyph glyph, const QString &title, const QString &subtitle,
                                 QWidget *list, EmptyPanel *empty);
    QWidget *_buildPbxAccessNotice();
    void _buildExtensionsList();
    void _buildQueuesList();
    void _buildParkedCallsList();

    void _onKeyTap(const QString &key);
    void _onBackspace();
    void _onAnswerOrHangup();

    QToolButton *_refresh = nullptr;
    ResponsiveGrid *_body = nullptr;
    QWidget *_dialer = nullptr;
    QWidget *_live = nullptr;
    TopBadge *_extensionBadge = nullptr;
    TopBadge *_sipBadge = nullptr;
    TopBadge *_pbxBadge = nullptr;
    SignalOrb *_orb = nullptr;
    QLabel *_headline = nullptr;
    QLabel *_subline = nullptr;
    QLineEdit *_dialField = nullptr;
    QToolButton *_backspace = nullptr;
    QList<KeypadKey *> _keys;
    ResponsiveGrid *_actions = nullptr;
    ActionButton *_call = nullptr;
    ActionButton *_answerOrHangup = nullptr;
    ActionButton *_mute = nullptr;
    ResponsiveGrid *_insights = nullptr;
    QList<InsightCard *> _insightCards;
    QWidget *_extensionsSection = nullptr;
    QWidget *_queuesSection = nullptr;
    QWidget *_parkedSection = nullptr;
    QWidget *_notice = nullptr;
    QLabel *_noticeText = nullptr;
    ExtensionRowsView *_extensions = nullptr;
    QueueCardsView *_queues = nullptr;
    ParkedRowsView *_parked = nullptr;
    EmptyPanel *_extensionsEmpty = nullptr;
    EmptyPanel *_queuesEmpty = nullptr;
    EmptyPanel *_parkedEmpty = nullptr;
};
