// The form field variants, the label-and-value pair and the titled bordered box.
#include "shared/components/default_form_field.h"
#include "shared/network/color_manager.h"
#include "widgets/container/custom_container_border.h"
#include "widgets/formFields/custom_text_form_field.h"
#include "widgets/formFields/text_custom_field.h"

#include <QLineEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QVBoxLayout>

#include <functional>

using MakeField = std::function<OutlinedTextField *(TextEditingController *)>;
// Registers the factory type with Qt's meta-type system, so a table row can carry a factory in a
// QVariant and QFETCH can read it back.
Q_DECLARE_METATYPE(MakeField)

class TestFormFields : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void everyVariantRefusesThe256thCharacter_data();
    void everyVariantRefusesThe256thCharacter();
    void lengthLimit_data();
    void lengthLimit();
    void requiredMarker_data();
    void requiredMarker();
    void disabledGeneralFieldCannotBeEditedAndShowsMainColour();
    void fullFieldDisabledIsGreyed();
    void textAreaStartsFiveLinesHighAndGrows();
    void formattersRunWhileTyping();
    void validatorDecidesTheError();
    void controllerAndFieldFollowEachOther();
    void markGoesAsSoonAsTheFieldPasses_data();
    void markGoesAsSoonAsTheFieldPasses();
    void underlinedFieldLosesItsMarkTheSameWay();
    void formShowsItsFirstMarkedField_data();
    void formShowsItsFirstMarkedField();
    void valueLongerThanItsSpaceEndsInAnEllipsis();
    void containerWithoutTitleHoldsOnlyItsChild();

private:
    void show(QWidget *widget);
    // Owns what a test builds with plain new: fields and controllers are parented to it and go
    // when cleanup() resets it.
    std::unique_ptr<QWidget> _window;
};

void TestFormFields::init()
{
    // QTest runs init() before every data row, not just once per test function, so no row sees
    // widgets left by the one before.
    _window = std::make_unique<QWidget>();
    _window->resize(500, 400);
}

void TestFormFields::cleanup()
{
    // Runs after a failed row too, so a test that returns early at a failed check still has its
    // child widgets destroyed here.
    _window.reset();
}

void TestFormFields::show(QWidget *widget)
{
    // The parent is set before the window is shown. A child added to a window that is already
    // visible stays hidden until its own show() is called.
    widget->setParent(_window.get());
    // The window has no layout, so nothing else would size the field: it gets a width of 400 and
    // the height it asks for.
    widget->resize(400, widget->sizeHint().height());
    _window->show();
    QVERIFY(QTest::qWaitForWindowExposed(_window.get()));
}

// The variants take their arguments in different orders, so each row wraps its constructor in a
// lambda of one shape, controller in and field out. A new variant needs a row here and no change
// to the test body.
void TestFormFields::everyVariantRefusesThe256thCharacter_data()
{
    QTest::addColumn<MakeField>("make");
    QTest::newRow("general") << MakeField([](TextEditingController *c) -> OutlinedTextField * {
        return new GeneralField::CustomTextFormField(c, QStringLiteral("Name"), {}, true);
    });
    QTest::newRow("employee form") << MakeField([](TextEditingController *c) -> OutlinedTextField * {
        return new EmployeeField::CustomTextFormField(c, QStringLiteral("Name"), {});
    });
    QTest::newRow("lead edit") << MakeField([](TextEditingController *c) -> OutlinedTextField * {
        return new LeadEditField::CustomTextFormField(c, QStringLiteral("Name"), {});
    });
    QTest::newRow("full") << MakeField([](TextEditingController *c) -> OutlinedTextField * {
        return new FullField::CustomTextFormField(c, true, QStringLiteral("Name"), {});
    });
    QTest::newRow("full text area") << MakeField([](TextEditingController *c) -> OutlinedTextField * {
        FullField::Options options;
        options.isTextArea = true;
        return new FullField::CustomTextFormField(c, true, QStringLiteral("Description"), {}, options);
    });
}

void TestFormFields::everyVariantRefusesThe256thCharacter()
{
    QFETCH(MakeField, make);
    // Starts one character below the limit, so the same typing tests both sides of it: "b" makes
    // 255 and is kept, "c" and "d" are refused.
    auto *controller = new TextEditingController(QString(254, QLatin1Char('a')), _window.get());
    OutlinedTextField *field = make(controller);
    show(field);
    QCOMPARE(field->counterText(), QStringLiteral("254/255"));
    field->input()->setFocus();
    // A field has either a line edit or a text area, and lineEdit() is null in the second case.
    // The cursor goes to the end in both, because the expected text has the new letter after the
    // 254 others; end(false) moves it without selecting anything that typing would replace.
    if (field->lineEdit())
        field->lineEdit()->end(false);
    else
        field->textArea()->moveCursor(QTextCursor::End);
    QTest::keyClicks(field->input(), QStringLiteral("bcd"));
    QCOMPARE(field->text(), QString(254, QLatin1Char('a')) + QLatin1Char('b'));
    // The controller must hold the cut text as well, not the refused characters.
    QCOMPARE(controller->text(), field->text());
    QCOMPARE(field->counterText(), QStringLiteral("255/255"));
}

// Covers three kinds of limit: the constructor's default, 0 for no limit, and a given number. The
// single-line and multi-line editors both have rows, since each has to enforce the limit.
void TestFormFields::lengthLimit_data()
{
    QTest::addColumn<int>("limit"); // -1: the default
    QTest::addColumn<bool>("multiLine");
    QTest::addColumn<int>("initial");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("kept");
    QTest::addColumn<QString>("counter");

    QTest::newRow("default refuses the 256th") << -1 << false << 254 << "bcd" << 255 << "255/255";
    QTest::newRow("default text area refuses the 256th") << -1 << true << 254 << "bcd" << 255 << "255/255";
    // 995 characters and 5 typed make 1,000, far past the default of 255, so a 0 taken for "use
    // the default" would fail here. Without a limit the counter text is empty.
    QTest::newRow("none keeps 1,000, no counter") << 0 << false << 995 << "bcdef" << 1000 << "";
    QTest::newRow("none in a text area") << 0 << true << 995 << "bcdef" << 1000 << "";
    QTest::newRow("500 counts against 500") << 500 << false << 0 << "twelve chars" << 12 << "12/500";
    // Starts at 499: "b" makes 500 and is kept, "c" is refused.
    QTest::newRow("500 refuses the 501st") << 500 << true << 499 << "bc" << 500 << "500/500";
}

void TestFormFields::lengthLimit()
{
    QFETCH(int, limit);
    QFETCH(bool, multiLine);
    QFETCH(int, initial);
    QFETCH(QString, typed);
    QFETCH(int, kept);
    QFETCH(QString, counter);

    auto *controller = new TextEditingController(QString(initial, QLatin1Char('a')), _window.get());
    OutlinedFieldLook look;
    // The -1 belongs to the table alone and is not passed on. A negative limit leaves the last
    // argument out, so the constructor's own default is what gets tested.
    auto *field = limit < 0
                      ? new OutlinedTextField(controller, QStringLiteral("Note"), {}, true, look, multiLine)
                      : new OutlinedTextField(controller, QStringLiteral("Note"), {}, true, look, multiLine, 1, limit);
    show(field);
    field->input()->setFocus();
    if (field->lineEdit())
        field->lineEdit()->end(false);
    else
        field->textArea()->moveCursor(QTextCursor::End);
    QTest::keyClicks(field->input(), typed);
    QCOMPARE(field->text().size(), kept);
    QCOMPARE(controller->text(), field->text());
    QCOMPARE(field->counterText(), counter);
    // The field reports the limit it works with: 255 for the default, 0 when there is none.
    QCOMPARE(field->maxLength(), limit < 0 ? 255 : limit);

    // A longer text from the controller is cut to the limit as well.
    controller->setText(QString(1200, QLatin1Char('z')));
    // Of the 1,200 characters, 255 stay with the default limit, 500 with a limit of 500, and all
    // of them with 0.
    QCOMPARE(field->text().size(), limit == 0 ? 1200 : field->maxLength());
}

void TestFormFields::requiredMarker_data()
{
    QTest::addColumn<bool>("required");
    QTest::addColumn<QString>("label");
    QTest::newRow("required") << true << "Quantity *";
    QTest::newRow("optional") << false << "Quantity";
}

void TestFormFields::requiredMarker()
{
    QFETCH(bool, required);
    FullField::Options options;
    options.isRequired = required;
    // The label is settled in the constructor, so the field needs neither a controller nor a
    // window here.
    FullField::CustomTextFormField field(nullptr, true, QStringLiteral("Quantity"), {}, options);
    // QTEST compares with the "label" column of the current row, which is why that column has no
    // QFETCH.
    QTEST(field.labelText(), "label");
}

void TestFormFields::disabledGeneralFieldCannotBeEditedAndShowsMainColour()
{
    auto *controller = new TextEditingController(QStringLiteral("ACC-1001"), _window.get());
    auto *field = new GeneralField::CustomTextFormField(controller, QStringLiteral("Account"), {}, false);
    show(field);
    // The keys are sent straight to the input, so the unchanged text shows the refusal by its
    // effect and not just by the enabled flag.
    QTest::keyClicks(field->input(), QStringLiteral("x"));
    QCOMPARE(field->text(), QStringLiteral("ACC-1001"));
    QVERIFY(!field->input()->isEnabled());
    // The colour is looked up in the style sheet in its #aarrggbb form. A style sheet that wrote
    // the same colour another way, such as rgb(), would not match.
    QVERIFY(field->lineEdit()->styleSheet().contains(ColorManager::mainColor.name(QColor::HexArgb)));
}

void TestFormFields::fullFieldDisabledIsGreyed()
{
    FullField::CustomTextFormField disabled(nullptr, false, QStringLiteral("Category"), {});
    QCOMPARE(disabled.look().disabledFill, QColor::fromRgba(0xFFF5F5F5));
    // The number is read as alpha, red, green, blue, so the text searched for is "#ff616161". The
    // enabled field below is checked the same way for opaque black.
    QVERIFY(disabled.lineEdit()->styleSheet().contains(QColor::fromRgba(0xFF616161).name(QColor::HexArgb)));
    FullField::CustomTextFormField enabled(nullptr, true, QStringLiteral("Category"), {});
    QVERIFY(enabled.lineEdit()->styleSheet().contains(QStringLiteral("#ff000000")));
}

void TestFormFields::textAreaStartsFiveLinesHighAndGrows()
{
    FullField::Options options;
    options.isTextArea = true;
    auto *area = new FullField::CustomTextFormField(nullptr, true, QStringLiteral("Description"), {}, options);
    show(area);
    QVERIFY(area->textArea());
    // Heights are measured in lines of the field's own font, so the test holds whatever font the
    // platform picks.
    const int line = area->textArea()->fontMetrics().lineSpacing();
    const int start = area->textArea()->height();
    // At least, not exactly, five lines: margins and frame may add to the height.
    QVERIFY(start >= 5 * line);
    area->textArea()->setFocus();
    // Seven digits, each followed by Return, leave eight lines with the last one empty. That is
    // three more than the five at the start, and the check below asks for a growth of two.
    for (int row = 1; row <= 7; ++row) {
        QTest::keyClicks(area->textArea(), QString::number(row));
        QTest::keyClick(area->textArea(), Qt::Key_Return);
    }
    QVERIFY(area->textArea()->height() >= start + 2 * line);

    // Without isTextArea the same class builds a line edit, and textArea() is null. This field has
    // no parent, so the test deletes it itself.
    auto *single = new FullField::CustomTextFormField(nullptr, true, QStringLiteral("Amount"), {});
    QVERIFY(single->lineEdit());
    QVERIFY(!single->textArea());
    delete single;
}

void TestFormFields::formattersRunWhileTyping()
{
    FullField::Options options;
    options.keyboardType = FullField::Keyboard::number;
    // The prefix is shown beside the value and is not part of it: the texts compared below are
    // "123" without the "$ ".
    options.prefixText = QStringLiteral("$ ");
    // A formatter gets two texts and returns the one to keep. This one ignores the first and keeps
    // the digits of the second in order, so "1a2-3" comes out as "123" whether it runs per key or
    // once over the whole.
    options.inputFormatters = {[](const QString &, const QString &text) {
        QString digits;
        for (const QChar c : text) {
            if (c.isDigit())
                digits += c;
        }
        return digits;
    }};
    auto *controller = new TextEditingController(QString(), _window.get());
    auto *field = new FullField::CustomTextFormField(controller, true, QStringLiteral("Quantity"), {}, options);
    show(field);
    field->input()->setFocus();
    QTest::keyClicks(field->input(), QStringLiteral("1a2-3"));
    QCOMPARE(field->text(), QStringLiteral("123"));
    // The controller must receive the formatted text, not the raw keys.
    QCOMPARE(controller->text(), QStringLiteral("123"));
    // The hint speaks to input methods such as on-screen keyboards. It does not stop a key from a
    // real keyboard, so the formatter above is what keeps the letters out.
    QVERIFY(field->input()->inputMethodHints() & Qt::ImhDigitsOnly);
}

void TestFormFields::validatorDecidesTheError()
{
    auto *controller = new TextEditingController(QString(), _window.get());
    auto *field = new LeadEditField::CustomTextFormField(controller, QStringLiteral("Email"),
                                                         [](const QString &text) -> std::optional<QString> {
                                                             // A validator returns nullopt to pass and a message
                                                             // to refuse. validate() turns that into true or
                                                             // false and keeps the message for errorText().
                                                             if (text.contains(QLatin1Char('@')))
                                                                 return std::nullopt;
                                                             return QStringLiteral("Enter an e-mail");
                                                         });
    show(field);
    QVERIFY(!field->validate());
    QCOMPARE(field->errorText(), QStringLiteral("Enter an e-mail"));
    controller->setText(QStringLiteral("a@b.example"));
    QVERIFY(field->validate());
    QCOMPARE(field->errorText(), QString());
}

void TestFormFields::controllerAndFieldFollowEachOther()
{
    auto *controller = new TextEditingController(QString(), _window.get());
    auto *field = new EmployeeField::CustomTextFormField(controller, QStringLiteral("Phone"), {});
    show(field);
    // An empty field without focus is the state in which the label rests inside. Focus is taken
    // away first, so that it cannot influence the check.
    field->input()->clearFocus();
    QVERIFY(!field->labelFloats());
    controller->setText(QString(300, QLatin1Char('9')));
    QCOMPARE(field->text().size(), 255);
    // The label floats here because there is text: the field still has no focus.
    QVERIFY(field->labelFloats());
    field->input()->setFocus();
    QTest::keyClick(field->input(), Qt::Key_Backspace);
    // The count is 254 and not 299: the field holds 255 of the 300 characters, and after Backspace
    // its shorter text replaces the controller's.
    QCOMPARE(controller->text().size(), 254);
}

void TestFormFields::markGoesAsSoonAsTheFieldPasses_data()
{
    QTest::addColumn<QString>("typed"); // after a check of the empty field; "=": set by the controller
    QTest::addColumn<QString>("left");  // the message after typing; "-": no mark
    QTest::newRow("one letter passes") << "a"
                                       << "-";
    QTest::newRow("set by the form") << "="
                                     << "-";
    // The second letter still fails, but the reason has changed from empty to too short, so the
    // message must change while the mark stays.
    QTest::newRow("still too short") << "ab"
                                     << "At least 3";
    // "a" and "ab" still fail on the way; the mark goes with the third letter.
    QTest::newRow("long enough") << "abc"
                                 << "-";
}

// Required, and at least three characters when anything is given.
void TestFormFields::markGoesAsSoonAsTheFieldPasses()
{
    QFETCH(QString, typed);
    QFETCH(QString, left);
    // The first two rows drop the minimum length, so that a single letter is enough to pass.
    const bool shortAllowed = typed == u"a" || typed == u"=";
    auto *controller = new TextEditingController(QString(), _window.get());
    auto *field = new GeneralField::CustomTextFormField(
        controller, QStringLiteral("Name"),
        [shortAllowed, required = FormCheck::required()](const QString &text) -> std::optional<QString> {
            // Emptiness is judged first, so an empty field gets the required message and not "At
            // least 3".
            if (text.isEmpty())
                return required(text);
            if (!shortAllowed && text.size() < 3)
                return QStringLiteral("At least 3");
            return std::nullopt;
        },
        true);
    show(field);
    QVERIFY(!field->validate());
    QCOMPARE(field->errorText(), FormCheck::requiredText);
    // Pins the wording itself. The comparison above would still hold if the constant were changed.
    QCOMPARE(FormCheck::requiredText, QStringLiteral("Field is required!"));

    if (typed == u"=")
        controller->setText(QStringLiteral("Ann"));
    else
        QTest::keyClicks(field->lineEdit(), typed);
    // No validate() comes between the change and this check: a marked field checks itself again
    // when its text changes.
    QCOMPARE(field->isMarked(), left != u"-");
    QCOMPARE(field->errorText(), left == u"-" ? QString() : left);

    // Once passed, typing never marks it again: only the next check does.
    field->lineEdit()->selectAll();
    QTest::keyClick(field->lineEdit(), Qt::Key_Delete);
    // In the rows that passed, the field is now empty and still unmarked. In the "ab" row the mark
    // was not lost, so it stays.
    QCOMPARE(field->isMarked(), left != u"-");
    QCOMPARE(field->validate(), false);
    QCOMPARE(field->errorText(), FormCheck::requiredText);
}

void TestFormFields::underlinedFieldLosesItsMarkTheSameWay()
{
    auto *controller = new TextEditingController(QString(), _window.get());
    // This helper builds another kind of field, reached through edit() and not input(), yet it
    // must follow the same rule: a marked field loses its mark with the first text that passes.
    auto *field = defaultFormField(controller, QStringLiteral("Server"), {}, KeyboardType::text, FormCheck::required());
    show(field);
    QVERIFY(!field->validate());
    QCOMPARE(field->errorText(), QStringLiteral("Field is required!"));
    QTest::keyClicks(field->edit(), QStringLiteral("x"));
    QVERIFY(!field->isMarked());
    QCOMPARE(field->errorText(), QString());
}

void TestFormFields::formShowsItsFirstMarkedField_data()
{
    QTest::addColumn<QStringList>("marked"); // of the fields "0" (top) to "5" (bottom)
    QTest::addColumn<QString>("hidden");     // a field taken off the form; empty: none
    QTest::addColumn<QString>("shown");      // the field brought into view; empty: none

    QTest::newRow("one far down") << QStringList{"4"} << ""
                                  << "4";
    // The list is not in screen order. The field highest on the form must win, whatever the order
    // of the names.
    QTest::newRow("the top-most of several") << QStringList{"5", "3", "4"} << ""
                                             << "3";
    QTest::newRow("a hidden one is passed over") << QStringList{"2", "5"} << "2"
                                                 << "5";
    QTest::newRow("none marked") << QStringList{} << ""
                                 << "";
}

void TestFormFields::formShowsItsFirstMarkedField()
{
    QFETCH(QStringList, marked);
    QFETCH(QString, hidden);
    QFETCH(QString, shown);

    auto *area = new QScrollArea(_window.get());
    area->setWidgetResizable(true);
    area->resize(400, 300);
    auto *content = new QWidget;
    auto *column = new QVBoxLayout(content);
    column->setSpacing(200); // taller than the view: only the first field is in view at first
    for (int i = 0; i < 6; ++i) {
        const QString name = QString::number(i);
        auto *field = new GeneralField::CustomTextFormField(
            new TextEditingController(QString(), content), name,
            [name, marked](const QString &) -> std::optional<QString> {
                // Ignores the text and refuses by name, so a row decides which fields get marked.
                // Both captures are copies, because the loop's name is gone by the time validate()
                // runs.
                return marked.contains(name) ? std::optional(FormCheck::requiredText) : std::nullopt;
            },
            true, content);
        // The name lets the test find the field again from the table's text.
        field->setObjectName(name);
        column->addWidget(field);
    }
    area->setWidget(content);
    _window->show();
    QVERIFY(QTest::qWaitForWindowExposed(_window.get()));
    if (!hidden.isEmpty())
        content->findChild<QWidget *>(hidden)->hide();
    // findChildren() returns hidden fields too, so the hidden one is also marked. It must be
    // passed over for being hidden, not for lacking an error.
    for (auto *field : content->findChildren<OutlinedTextField *>())
        field->validate();

    // The result says whether there was a marked field to show. A caller can use it to decide
    // whether the form may go on.
    QCOMPARE(FormCheck::revealFirstMarked(_window.get()), !shown.isEmpty());
    if (shown.isEmpty()) {
        QCOMPARE(area->verticalScrollBar()->value(), 0);
        return;
    }
    auto *target = content->findChild<OutlinedTextField *>(shown);
    // Maps the field into the viewport's coordinates, where the scroll position is already taken
    // into account. The whole field has to lie inside, not just its top edge.
    const QRect inView(target->mapTo(area->viewport(), QPoint(0, 0)), target->size());
    QVERIFY2(area->viewport()->rect().contains(inView),
             qPrintable(QStringLiteral("%1 at %2").arg(shown).arg(inView.y())));
    // The window's focusWidget() names the child that would have focus even while the window is
    // not active, so this does not depend on the window manager.
    QCOMPARE(_window->focusWidget(), target->lineEdit());
}

void TestFormFields::valueLongerThanItsSpaceEndsInAnEllipsis()
{
    auto *pair = new TextCustomfield(QStringLiteral("Subject"),
                                     QStringLiteral("A very long ticket subject that cannot fit in the card"));
    pair->setParent(_window.get());
    // 90 pixels are too few for the subject but enough for the short label, so one of the two is
    // cut and the other is not.
    pair->resize(90, pair->sizeHint().height());
    _window->show();
    QVERIFY(QTest::qWaitForWindowExposed(_window.get()));
    QVERIFY(pair->value()->shownText().endsWith(QChar(0x2026)));
    // Just the shown text is shortened; the full one stays available.
    QVERIFY(pair->value()->shownText().size() < pair->value()->fullText().size());
    QCOMPARE(pair->label()->shownText(), QStringLiteral("Subject"));
}

void TestFormFields::containerWithoutTitleHoldsOnlyItsChild()
{
    auto *child = new QLabel(QStringLiteral("+1 555 0100"));
    CustomContainerBorder box(ColorManager::primaryBTNColorYellow, CrossAxisAlignment::start, std::nullopt, child, 320);
    QCOMPARE(box.title(), nullptr);
    // findChildren() searches at all depths, so this also rules out an empty title label or a
    // wrapper widget. As a child of the box, the label is destroyed with it.
    QCOMPARE(box.findChildren<QWidget *>(), QList<QWidget *>{child});
    QCOMPARE(box.width(), 320);
    CustomContainerBorder titled(ColorManager::primaryBTNColorYellow, CrossAxisAlignment::stretch,
                                 QStringLiteral("Phone"), new QLabel);
    QVERIFY(titled.title());
    QCOMPARE(titled.title()->text(), QStringLiteral("Phone"));
}

QTEST_MAIN(TestFormFields)
#include "test_form_fields.moc"
