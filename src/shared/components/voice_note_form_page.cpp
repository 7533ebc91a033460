/*
 * Shows a form for writing a note on a parent record, with employees to notify and an optional
 * recording, and queues the finished note for syncing. Handlers change the page's fields and then
 * call _redraw, which copies that state into the widgets; the notify box reports presses by
 * signals and leaves the choice to the page. Saving runs in a fixed order: upload the recording,
 * queue the note, trigger a sync, run the after-save action, close. The page may be closed during
 * these waits, so fetchEmployees and addNote keep a QPointer to it and test that before using its
 * fields again.
 */
#include "shared/components/voice_note_form_page.h"

#include "Api/api_client.h"
#include "Api/get_list_api.h"
#include "Api/sync_stream_manager.h"
#include "core/translations/app_translations.h"
#include "modules/employees/employee_form_widgets.h"
#include "modules/messages_errors/message_no_data_screen.h"
#include "platform/material_icon.h"
#include "platform/navigator.h"
#include "platform/progress_circle.h"
#include "shared/components/app_bars/app_bar_parts.h"
#include "shared/components/selection_dialog.h"
#include "shared/local/cache_helper.h"
#include "shared/local/manager_queue.h"
#include "shared/network/color_manager.h"
#include "shared/utilities/messenger.h"
#include "widgets/chat/voice_recorder.h"
#include "widgets/text/plain_label.h"

#include <QFileInfo>
#include <QHBoxLayout>
#include <QLoggingCategory>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

using namespace std::chrono_literals;

Q_LOGGING_CATEGORY(lcVoiceNote, "orvane.notes.voice")

namespace {

constexpr MaterialIcon::Glyph arrowDropDown = MaterialIcon::Glyph(0xe5c5);
const QColor failedRed = QColor::fromRgba(0xFFF44336);
const QColor createdGreen = QColor::fromRgba(0xFF4CAF50);
const QColor hintGrey(0x75, 0x75, 0x75);

QString translated(const char *key)
{
    return AppTranslations::tr(QLatin1String(key));
}

// A cached value that is not a string reads as empty text, so callers get a usable QString in
// either case.
QString storedText(const char *key)
{
    const Json::Value value = CacheHelper::getData(QLatin1String(key));
    return value.is_string() ? Json::toQString(value.get_string()) : QString();
}

// Ids are compared as text throughout the page, so whatever the list holds is turned into a string
// here. An absent or null id becomes empty.
QString idOf(const Json::Object &item)
{
    const Json::Value *id = item.if_contains("id");
    return id && !id->is_null() ? QString::fromStdString(Json::mapText(*id)) : QString();
}

// The name of the first employee of that id; empty when none has it.
QString nameOf(const Json::Array &employees, const QString &id)
{
    for (const Json::Value &entry : employees) {
        if (const Json::Object *employee = entry.if_object(); employee && idOf(*employee) == id)
            return Json::text(*employee, "name");
    }
    return {};
}

// Builds the icon and heading above a field. The row is handed back through the last argument with
// no parent, so the caller must add it to a layout; until then it can append more, such as the red
// star or a stretch. The returned label lets the caller give it an object name.
QLabel *labelRow(QWidget *parent, MaterialIcon::Glyph icon, const QString &text, QHBoxLayout **row)
{
    *row = new QHBoxLayout;
    (*row)->setSpacing(8);
    (*row)->addWidget(MaterialIcon::label(icon, 20, ColorManager::mainColorDark, parent));
    auto *label = new QLabel(text, parent);
    // QLabel would otherwise guess the format and render text that looks like HTML as markup.
    label->setTextFormat(Qt::PlainText);
    QFont bold = label->font();
    bold.setPixelSize(14);
    bold.setWeight(QFont::DemiBold);
    label->setFont(bold);
    (*row)->addWidget(label);
    return label;
}

// Gives the complete style for the note field, since setStyleSheet replaces the former sheet as a
// whole. Switching between the normal and the failed look therefore changes just the border colour
// passed in.
QString fieldStyle(const QColor &border)
{
    return QStringLiteral("QPlainTextEdit { border: 1.5px solid %1; border-radius: 8px; padding: 8px;"
                          " background: white; color: black; }")
        .arg(border.name());
}

SnackBar noteBar(const QString &text, const QColor &background)
{
    SnackBar bar;
    bar.text = text;
    bar.background = background;
    bar.duration = 4s;
    bar.cornerRadius = 8;
    return bar;
}

} // namespace

// ---- the notify box ----

NotifyField::NotifyField(const QString &label, QWidget *parent) : QWidget(parent), _label(label)
{
    setObjectName(QStringLiteral("notifyField"));
    setCursor(Qt::PointingHandCursor);
    // A QWidget subclass does not paint a style sheet's border and background by itself; without
    // this attribute the box would be invisible.
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(
        QStringLiteral("NotifyField { border: 1.5px solid #E0E0E0; border-radius: 8px; background: white; }"));
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(12, 10, 8, 10);
    _chips = new QWidget(this);
    _chips->setObjectName(QStringLiteral("chips"));
    // The layout installs itself on _chips through its parent argument. setChoice fetches it back
    // with _chips->layout(), so it has to exist before the call at the end of this constructor.
    new FlowLayout(8, 8, _chips);
    row->addWidget(_chips, 1);
    row->addWidget(MaterialIcon::label(arrowDropDown, 24, QColor(0, 0, 0, 138), this), 0, Qt::AlignVCenter);
    setChoice({}, {});
}

// Throws away the shown chips and builds new ones from the ids, in their order, or shows the label
// as a hint when nothing is selected. It emits no signal, so the page can call it on each redraw
// without starting a loop.
void NotifyField::setChoice(const Json::Array &employees, const QStringList &selected)
{
    QLayout *layout = _chips->layout();
    // A chip may be taking its own close press: the old ones go once it is over.
    while (QLayoutItem *item = layout->takeAt(0)) {
        // Hidden at once because deleteLater waits for the event loop, and the old chip would stay
        // visible beside the new ones until then.
        item->widget()->hide();
        item->widget()->deleteLater();
        // takeAt passes ownership of the layout item to the caller. Deleting the item does not
        // delete its widget, which is why the two are disposed of separately.
        delete item;
    }
    if (selected.isEmpty()) {
        auto *hint = new QLabel(_label, _chips);
        hint->setObjectName(QStringLiteral("hint"));
        hint->setTextFormat(Qt::PlainText);
        hint->setStyleSheet(QStringLiteral("color: #757575;"));
        layout->addWidget(hint);
        // A child added to a parent that is already visible stays hidden until it is shown
        // explicitly.
        hint->show();
        return;
    }
    for (const QString &id : selected) {
        auto *chip = new QFrame(_chips);
        chip->setObjectName(QStringLiteral("notifyChip"));
        chip->setStyleSheet(QStringLiteral("QFrame#notifyChip { background: rgba(%1, %2, %3, 0.15);"
                                           " border-radius: 14px; }")
                                .arg(ColorManager::mainColor.red())
                                .arg(ColorManager::mainColor.green())
                                .arg(ColorManager::mainColor.blue()));
        auto *line = new QHBoxLayout(chip);
        line->setContentsMargins(10, 2, 2, 2);
        line->setSpacing(2);
        // The name is empty while the employees are still loading or when no employee has the id.
        // The chip is drawn all the same, so the id can still be removed.
        auto *name = new QLabel(nameOf(employees, id), chip);
        name->setObjectName(QStringLiteral("chipText"));
        name->setTextFormat(Qt::PlainText);
        line->addWidget(name);
        auto *remove = new QToolButton(chip);
        remove->setObjectName(QStringLiteral("removeChip"));
        remove->setAutoRaise(true);
        remove->setIcon(MaterialIcon::icon(MaterialIcon::close, 16, ColorManager::mainColorDark));
        // The id is captured by value because the loop's reference ends long before the click. The
        // chip does not remove itself: the page drops the id from its selection and calls
        // setChoice again.
        connect(remove, &QToolButton::clicked, this, [this, id] { emit removed(id); });
        line->addWidget(remove);
        layout->addWidget(chip);
        chip->show();
    }
}

// Reads the names from the widgets themselves. The hint sits in the same layout, so items are told
// apart by object name, and an empty selection gives an empty list.
QStringList NotifyField::chipNames() const
{
    QStringList names;
    for (int index = 0; QLayoutItem *item = _chips->layout()->itemAt(index); ++index) {
        if (item->widget()->objectName() == QLatin1String("notifyChip"))
            names.append(item->widget()->findChild<QLabel *>(QStringLiteral("chipText"))->text());
    }
    return names;
}

// Gives null for an index past the end, and also for index 0 while the hint is shown, since the
// hint has no close button.
QAbstractButton *NotifyField::chipClose(int index) const
{
    QLayoutItem *item = _chips->layout()->itemAt(index);
    return item ? item->widget()->findChild<QToolButton *>(QStringLiteral("removeChip")) : nullptr;
}

// Opens on release rather than on press, and only if the pointer is still inside, so dragging out
// of the box cancels. A click on a chip's close button is taken by that button and does not reach
// this handler.
void NotifyField::mouseReleaseEvent(QMouseEvent *event)
{
    QWidget::mouseReleaseEvent(event);
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        emit opened();
}

// ---- the page ----

VoiceNoteFormPage::VoiceNoteFormPage(Target target, AfterSave afterSave, QWidget *parent)
    : QWidget(parent), _target(std::move(target)), _afterSave(std::move(afterSave)),
      _baseUrl(storedText("link") + QStringLiteral("api/"))
{
    setObjectName(_target.objectName);
    setAutoFillBackground(true);
    auto *page = new QVBoxLayout(this);
    page->setContentsMargins(0, 0, 0, 0);
    page->setSpacing(0);

    QHBoxLayout *bar = nullptr;
    page->addWidget(AppBarParts::bar(new QWidget(this), ColorManager::mainColorDark, AppBarParts::toolbarHeight, &bar));
    _closeButton = new QToolButton;
    _closeButton->setObjectName(QStringLiteral("close"));
    _closeButton->setAutoRaise(true);
    _closeButton->setCursor(Qt::PointingHandCursor);
    _closeButton->setIcon(MaterialIcon::icon(MaterialIcon::close, 24, ColorManager::white));
    _closeButton->setIconSize(QSize(24, 24));
    connect(_closeButton, &QToolButton::clicked, this, &VoiceNoteFormPage::_close);
    AppBarParts::addLeading(bar, 80, {16, 8, 0, 8}, _closeButton);
    QLabel *title = AppBarParts::barText(translated("Resources.Actions.add_note"), QStringLiteral("DMSerifDisplay"), 20,
                                         ColorManager::white);
    title->setAlignment(Qt::AlignCenter);
    bar->addWidget(title, 1);
    auto *save = new QPushButton(translated("Resources.Actions.save"));
    save->setObjectName(QStringLiteral("saveAction"));
    save->setFlat(true);
    save->setCursor(Qt::PointingHandCursor);
    save->setStyleSheet(QStringLiteral("QPushButton { color: white; border: none; background: transparent;"
                                       " font-size: 16px; padding: 8px 12px; }"));
    connect(save, &QPushButton::clicked, this, [this] { addNote(); });
    _saveAction = save;
    auto *end = new QWidget;
    // As wide as the leading slot of the close button, which keeps the title centred. The fixed
    // width also stops the title from moving when _redraw hides or shows the save action.
    end->setFixedWidth(80);
    auto *endRow = new QHBoxLayout(end);
    endRow->setContentsMargins(0, 0, 8, 0);
    endRow->addWidget(save);
    bar->addWidget(end);

    _body = new QStackedWidget(this);
    page->addWidget(_body, 1);
    auto *scroll = new QScrollArea(_body);
    scroll->setObjectName(QStringLiteral("form"));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    _form = new QWidget;
    scroll->setWidget(_form);
    auto *column = new QVBoxLayout(_form);
    column->setContentsMargins(20, 20, 20, 20);
    column->setSpacing(16);

    auto *strip = new QFrame(_form);
    strip->setObjectName(QStringLiteral("headerStrip"));
    QColor tint = ColorManager::mainColor;
    tint.setAlphaF(0.1f);
    strip->setStyleSheet(QStringLiteral("QFrame#headerStrip { background: rgba(%1, %2, %3, %4); border-radius: 8px; }")
                             .arg(tint.red())
                             .arg(tint.green())
                             .arg(tint.blue())
                             .arg(tint.alphaF()));
    auto *stripRow = new QHBoxLayout(strip);
    stripRow->setContentsMargins(12, 10, 12, 10);
    stripRow->addWidget(MaterialIcon::label(MaterialIcon::person, 22, ColorManager::mainColorDark, strip));
    _header = new QLabel(_target.header, strip);
    _header->setObjectName(QStringLiteral("header"));
    _header->setTextFormat(Qt::PlainText);
    QFont bold = _header->font();
    bold.setPixelSize(16);
    bold.setBold(true);
    _header->setFont(bold);
    stripRow->addWidget(_header, 1);
    column->addWidget(strip);

    column->addWidget(_buildDropdown(translated("Models.Leads.notify_employees")));
    column->addWidget(_buildVoiceNoteSection());
    column->addWidget(_buildNoteField());

    auto *buttons = new QHBoxLayout;
    buttons->setSpacing(12);
    auto *cancel = new QPushButton(translated("Resources.Actions.cancel"), _form);
    cancel->setObjectName(QStringLiteral("cancel"));
    cancel->setCursor(Qt::PointingHandCursor);
    cancel->setMinimumHeight(44);
    cancel->setStyleSheet(QStringLiteral("QPushButton { color: %1; background: white; border: 1.5px solid %1;"
                                         " border-radius: 8px; font-size: 15px; }")
                              .arg(ColorManager::mainColor.name()));
    connect(cancel, &QPushButton::clicked, this, &VoiceNoteFormPage::_close);
    _cancelButton = cancel;
    auto *create = new QPushButton(_form);
    create->setObjectName(QStringLiteral("create"));
    create->setCursor(Qt::PointingHandCursor);
    create->setMinimumHeight(44);
    create->setStyleSheet(QStringLiteral("QPushButton { color: white; background: %1; border: none;"
                                         " border-radius: 8px; font-size: 15px; }"
                                         "QPushButton:disabled { background: #BDBDBD; }")
                              .arg(ColorManager::mainColor.name()));
    // The layout inside the button centres the spinner on it; _redraw blanks the button's text
    // while the spinner is visible so that the two do not overlap.
    auto *inside = new QHBoxLayout(create);
    inside->setContentsMargins(0, 0, 0, 0);
    _createSpinner = new ProgressCircle(18, 2, Qt::white, create);
    _createSpinner->setObjectName(QStringLiteral("loading"));
    inside->addWidget(_createSpinner, 0, Qt::AlignCenter);
    // The save action in the bar and this button start the same coroutine and drop the returned
    // task. addNote itself turns away a second start while one is running.
    connect(create, &QPushButton::clicked, this, [this] { addNote(); });
    _createButton = create;
    buttons->addWidget(cancel, 1);
    buttons->addWidget(create, 1);
    column->addLayout(buttons);
    column->addStretch();
    // Must be the first widget added: _redraw finds the form as widget 0 of the stack.
    _body->addWidget(scroll);
    _uploading = new UploadingMessage(_body);
    _body->addWidget(_uploading);

    // _redraw uses the widgets made above without null checks, so it cannot be called any earlier.
    _redraw();
    // The task is not awaited. It runs at once up to its first wait, and the rest follows from the
    // event loop when the list arrives, with the form already usable.
    fetchEmployees();
}

bool VoiceNoteFormPage::showsBusyPanel() const
{
    return _body->currentWidget() == _uploading;
}

// Keeps just the path; the file must still be there when the note is saved, as _uploadVoice checks
// for it only then. The section becomes visible through the redraw.
void VoiceNoteFormPage::setVoiceNote(const QString &path)
{
    _voiceFilePath = path;
    _hasVoiceNote = true;
    _redraw();
}

void VoiceNoteFormPage::mousePressEvent(QMouseEvent *event)
{
    // A press outside the fields takes the focus away from them.
    if (QWidget *focused = focusWidget())
        focused->clearFocus();
    QWidget::mousePressEvent(event);
}

QWidget *VoiceNoteFormPage::_buildDropdown(const QString &label)
{
    auto *place = new QWidget(_form);
    auto *column = new QVBoxLayout(place);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    QHBoxLayout *row = nullptr;
    labelRow(place, MaterialIcon::group, label, &row)->setObjectName(QStringLiteral("notifyLabel"));
    row->addStretch();
    column->addLayout(row);
    _notifyField = new NotifyField(label, place);
    connect(_notifyField, &NotifyField::removed, this, [this](const QString &id) {
        QStringList ids = _selectedEmployees;
        ids.removeOne(id);
        _selectedEmployees = ids;
        _redraw();
    });
    // The dialog gets copies of the employees and of the selection as they are now. A list that
    // finishes loading later does not change a dialog that is already open.
    connect(_notifyField, &NotifyField::opened, this, [this, label] {
        const QPointer<VoiceNoteFormPage> self(this);
        showSelectionDialog(
            _employees,
            [self](QStringList ids) {
                // The answer comes back after a wait of unknown length, in which the page may have
                // been destroyed.
                if (!self)
                    return;
                self->_selectedEmployees = std::move(ids);
                self->_redraw();
            },
            _selectedEmployees, label);
    });
    column->addWidget(_notifyField);
    return place;
}

// Built once with the form even when there is no recording; _redraw decides whether it is shown.
QWidget *VoiceNoteFormPage::_buildVoiceNoteSection()
{
    _voiceSection = new QWidget(_form);
    _voiceSection->setObjectName(QStringLiteral("voiceSection"));
    auto *column = new QVBoxLayout(_voiceSection);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    QHBoxLayout *row = nullptr;
    labelRow(_voiceSection, MaterialIcon::mic, translated("Models.Leads.voice_note"), &row);
    row->addStretch();
    column->addLayout(row);
    auto *box = new QFrame(_voiceSection);
    box->setObjectName(QStringLiteral("voiceBox"));
    box->setStyleSheet(QStringLiteral("QFrame#voiceBox { border: 1.5px solid #E0E0E0; border-radius: 8px; }"));
    auto *line = new QHBoxLayout(box);
    line->setContentsMargins(12, 8, 8, 8);
    line->addWidget(MaterialIcon::label(MaterialIcon::insertDriveFile, 28, ColorManager::mainColor, box));
    auto *texts = new QVBoxLayout;
    texts->setSpacing(2);
    auto *name = new QLabel(translated("Models.Leads.voice_note"), box);
    name->setTextFormat(Qt::PlainText);
    texts->addWidget(name);
    auto *ready = new QLabel(translated("Resources.Selects.ready"), box);
    ready->setTextFormat(Qt::PlainText);
    ready->setStyleSheet(QStringLiteral("color: #757575; font-size: 12px;"));
    texts->addWidget(ready);
    line->addLayout(texts, 1);
    auto *remove = new QToolButton(box);
    remove->setObjectName(QStringLiteral("deleteVoice"));
    remove->setAutoRaise(true);
    remove->setIcon(MaterialIcon::icon(MaterialIcon::deleteIcon, 22, failedRed));
    // Forgets the recording and leaves its file on disk. Path and flag are cleared together,
    // because either one alone keeps the section visible.
    connect(remove, &QToolButton::clicked, this, [this] {
        _voiceFilePath.reset();
        _hasVoiceNote = false;
        _redraw();
    });
    _voiceDelete = remove;
    line->addWidget(remove);
    column->addWidget(box);
    return _voiceSection;
}

QWidget *VoiceNoteFormPage::_buildNoteField()
{
    auto *place = new QWidget(_form);
    auto *column = new QVBoxLayout(place);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    QHBoxLayout *row = nullptr;
    labelRow(place, MaterialIcon::description, translated("Models.TaskNote.description"), &row);
    auto *star = new PlainLabel(QStringLiteral("*"), place);
    star->setStyleSheet(QStringLiteral("color: red;"));
    row->addWidget(star);
    row->addStretch();
    column->addLayout(row);
    auto *field = new QHBoxLayout;
    field->setSpacing(4);
    _noteField = new QPlainTextEdit(place);
    _noteField->setObjectName(QStringLiteral("noteField"));
    _noteField->setPlaceholderText(translated("Models.CustomerNote.note"));
    // Tab moves on to the next field instead of putting a tab character into the note.
    _noteField->setTabChangesFocus(true);
    _noteField->setStyleSheet(fieldStyle(ColorManager::gray));
    connect(_noteField, &QPlainTextEdit::textChanged, this, &VoiceNoteFormPage::_noteChanged);
    // Its height follows the text alone; the page's free room stays below the buttons.
    _noteField->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    _fitNoteField();
    field->addWidget(_noteField, 1);
    field->addWidget(new VoiceRecorder(place), 0, Qt::AlignBottom);
    column->addLayout(field);
    return place;
}

// Keeps _notes equal to the field's text and takes back the red border that _validate may have
// set. The redraw then shows or hides the save action and enables or disables the create button.
void VoiceNoteFormPage::_noteChanged()
{
    _notes = _noteField->toPlainText();
    _noteField->setStyleSheet(fieldStyle(ColorManager::gray));
    _fitNoteField();
    _redraw();
}

// Four lines high, growing with the text up to six.
void VoiceNoteFormPage::_fitNoteField()
{
    // For a QPlainTextEdit the document's height is counted in lines, not pixels, and wrapped
    // lines count too. One line gives 4, five give 5 and nine give 6, after which the field
    // scrolls.
    const int lines = std::clamp(int(_noteField->document()->size().height()), 4, 6);
    const QMargins margins = _noteField->contentsMargins();
    // Turns the line count into pixels and adds the document margin for top and bottom. With 4
    // lines, a line spacing of 17 and a document margin of 4 this is 68 + 8 + 16 = 92, plus the
    // widget's own margins.
    _noteField->setFixedHeight(lines * _noteField->fontMetrics().lineSpacing() +
                               int(_noteField->document()->documentMargin() * 2) + margins.top() + margins.bottom() +
                               16);
}

bool VoiceNoteFormPage::_validate()
{
    // Blanks are a note; only an empty text is marked, with no words.
    const bool valid = !_notes.isEmpty();
    // The red border stays until the next edit, when _noteChanged restores the grey one.
    if (!valid)
        _noteField->setStyleSheet(fieldStyle(failedRed));
    return valid;
}

// The one place that turns the page's state into what is seen. Code that changes a field must call
// it afterwards; calling it again with the same state gives the same picture.
void VoiceNoteFormPage::_redraw()
{
    // While saving, the busy panel covers the form, so the note and the selection cannot be
    // edited. The bar lies outside the stack, and its close button keeps working.
    _body->setCurrentWidget(_isSaving ? _uploading : _body->widget(0));
    _saveAction->setVisible(!_notes.isEmpty());
    _createButton->setEnabled(!_notes.isEmpty());
    // _isLoading stands for the loading of the employees, not for saving. It changes the button's
    // look but does not disable it, so a note can be created before the list has arrived.
    _createButton->setText(_isLoading ? QString() : translated("Resources.Actions.create"));
    _createSpinner->setVisible(_isLoading);
    _notifyField->setChoice(_employees, _selectedEmployees);
    // An empty path still counts as a value here and shows the section, though addNote uploads
    // nothing for it.
    _voiceSection->setVisible(_hasVoiceNote || _voiceFilePath.has_value());
    _voiceDelete->setVisible(_voiceFilePath.has_value());
}

void VoiceNoteFormPage::_close()
{
    // Without a navigator around the page, closing does nothing.
    if (Navigator *navigator = Navigator::of(this))
        navigator->close(this);
}

QCoro::Task<> VoiceNoteFormPage::fetchEmployees()
{
    const QPointer<VoiceNoteFormPage> self(this);
    _isLoading = true;
    _redraw();
    Json::Array employees = co_await GetListApi::getEmployees(nullptr);
    // The page may have been destroyed during the wait, so no member can be touched before this
    // test.
    if (!self)
        co_return;
    _employees = std::move(employees);
    _isLoading = false;
    _redraw();
}

// Opens the employee dialog and passes the confirmed ids to the callback. The arguments are taken
// by value because they must live in the coroutine while the dialog is open.
QCoro::Task<> VoiceNoteFormPage::showSelectionDialog(Json::Array items, std::function<void(QStringList)> onChanged,
                                                     QStringList selected, QString title)
{
    SelectionDialogOptions options;
    options.title = std::move(title);
    options.titleIcon = MaterialIcon::pixmap(MaterialIcon::group, 24, ColorManager::mainColor);
    options.searchHint = translated("Models.Ticket.text_search");
    options.listHeight = 300;
    options.emptyIcon = MaterialIcon::pixmap(MaterialIcon::searchOff, 48, hintGrey);
    options.emptyText = translated("Resources.Sections.empty");
    options.buttons = SelectionButtons::cancelConfirm;
    options.cancelText = translated("Resources.Actions.cancel");
    options.confirmText = translated("Resources.Actions.confirm");
    // The leading :: selects the free function; without it the name would mean this method.
    const std::optional<QStringList> chosen =
        co_await ::showSelectionDialog(this, choiceItems(items), std::move(selected), std::move(options));
    // A cancelled dialog yields no list, so the callback is not called and the former selection
    // stands. From here on only the coroutine's own variables are used, not the page's.
    if (chosen && onChanged)
        onChanged(*chosen);
}

// Takes the value to store with the note out of the upload's answer. Only status 200 counts, so
// even a 201 is treated as a failure, and so is a body that is not JSON.
std::optional<Json::Value> VoiceNoteFormPage::voiceNoteOf(int status, const QByteArray &body)
{
    if (status != 200) {
        qCDebug(lcVoiceNote).noquote() << "❌ Failed to upload voice:" << status;
        return std::nullopt;
    }
    std::optional<Json::Value> decoded = Json::parse(body);
    if (!decoded) {
        qCDebug(lcVoiceNote) << "❌ Error uploading voice: the answer is not JSON";
        return std::nullopt;
    }
    qCDebug(lcVoiceNote) << "✅ Voice uploaded successfully";
    if (const Json::Object *answer = decoded->if_object()) {
        // An answer of {"fileUrl": "a.m4a"} gives "a.m4a". With fileUrl absent or null, or with an
        // answer that is not an object, the whole decoded answer is returned instead.
        const Json::Value *url = answer->if_contains("fileUrl");
        if (url && !url->is_null())
            return *url;
    }
    return decoded;
}

// Sends the recording and gives the value for the note, or nothing on failure. Failures are only
// logged, and addNote then goes on to create the note without a recording.
QCoro::Task<std::optional<Json::Value>> VoiceNoteFormPage::_uploadVoice(QString token)
{
    // Copied before the wait, so the upload does not depend on _voiceFilePath staying unchanged.
    const QString path = _voiceFilePath.value_or(QString());
    const QFileInfo file(path);
    if (path.isEmpty() || !file.exists()) {
        qCDebug(lcVoiceNote).noquote() << "❌ Voice file does not exist:" << path;
        co_return std::nullopt;
    }
    // A file of exactly the limit still passes. The log shows the size in units of 1048576 bytes,
    // so 3670016 bytes appear as 3.50 MB.
    if (file.size() > maxVoiceBytes) {
        qCDebug(lcVoiceNote).noquote()
            << QStringLiteral("⚠️ Voice file exceeds 3 MB (%1 MB)").arg(double(file.size()) / 1048576.0, 0, 'f', 2);
        co_return std::nullopt;
    }
    // The base address was read from the cache when the page was made; a link stored later applies
    // to pages opened after that.
    const QUrl url(_baseUrl + QStringLiteral("uploadVoice"));
    const HttpHeaders headers{ApiHeaders::authorization(token), ApiHeaders::acceptJson};
    const ApiResponse response = co_await ApiClient::uploadFile(url, headers, path, "file", "audio/x-m4a");
    // This covers requests that got no answer at all. Answers with an error status go on to
    // voiceNoteOf, which rejects them.
    if (!response.answered()) {
        qCDebug(lcVoiceNote).noquote() << "❌ Error uploading voice:" << response.error;
        co_return std::nullopt;
    }
    co_return voiceNoteOf(response.status, response.body);
}

QCoro::Task<> VoiceNoteFormPage::addNote()
{
    // The saving flag is tested first, so a second press during a save ends here without
    // validating or marking anything.
    if (_isSaving || !_validate())
        co_return;
    const QPointer<VoiceNoteFormPage> self(this);
    // The action outlives the page when the page is closed meanwhile.
    const AfterSave afterSave = _afterSave;
    // Set before the first wait; otherwise another press could slip in during the upload and queue
    // the note twice.
    _isSaving = true;
    _redraw();

    // Stays null when there is no recording or its upload failed, and the note is sent with that
    // null.
    Json::Value voiceNote = nullptr;
    if (_voiceFilePath && !_voiceFilePath->isEmpty()) {
        const QString token = storedText("token");
        std::optional<Json::Value> uploaded = co_await _uploadVoice(token);
        // Closing the page during the upload gives up the note: nothing has been queued yet. Once
        // the request is queued below, closing no longer stops it.
        if (!self)
            co_return;
        if (uploaded)
            voiceNote = std::move(*uploaded);
    }
    // The ids go out as JSON strings, even if the employee list held them as numbers.
    Json::Array notify;
    for (const QString &id : _selectedEmployees)
        notify.push_back(Json::fromQString(id));
    QueueRequest request;
    request.model = _target.model;
    // The key that names the parent record comes from the target, which lets the same page serve
    // different models. This is the last use of the page's fields before the next waits, so the
    // request no longer depends on the page.
    request.body = Json::Object{{"model", Json::fromQString(_target.model)},
                                {_target.parentKey, _target.parentId},
                                {"notes", Json::fromQString(_notes)},
                                {"voice_note", std::move(voiceNote)},
                                {"notify", std::move(notify)}};
    request.isCreate = true;
    request.resultShown = true; // "Note created successfully" below
    const Status queued = co_await QueueSystem::add(std::move(request));
    if (!queued) {
        // The page stays open on failure, with text, selection and recording kept, so the user can
        // try again. If it was closed meanwhile, no message is shown.
        if (self) {
            Messenger::show(nullptr, noteBar(QStringLiteral("Failed to create note: ") + queued.error(), failedRed));
            self->_isSaving = false;
            self->_redraw();
        }
        co_return;
    }
    // Runs even when the page has been closed, since the note is already in the queue. The
    // after-save action comes second, so it starts only when the wait for the sync is over.
    co_await SyncStreamManager::instance().triggerManualSync();
    if (afterSave)
        co_await afterSave();
    // A page closed during the sync gets no success message, though the note was queued and the
    // after-save action has run.
    if (!self)
        co_return;
    _isSaving = false;
    // Nothing after this line uses the page: the message is built from constants and shown with a
    // null context, so it does not depend on the page being closed here.
    _close();
    Messenger::show(nullptr, noteBar(QStringLiteral("Note created successfully"), createdGreen));
}
