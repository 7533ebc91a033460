/*
 * Builds the scrolling page on which a saved filter is named, composed and sent, together with the
 * single-choice drop-down used on it. The base constructor lays out the app bar, the name field
 * and a divider; a subclass constructor then appends its own fields and ends with the Save button,
 * so entries stand in call order. Save runs save(), which turns away an empty name and otherwise
 * awaits createFilter(); that gathers the subclass's criteria through savedFilter(), sends them,
 * and then resets or closes the page and shows a toast. Code that resumes after an await reaches
 * widgets through guarded pointers, because the page may be gone by then.
 */
#include "modules/filters/filter_editor_frame.h"

#include "Api/filter_api.h"
#include "platform/alert_dialog.h"
#include "platform/material_icon.h"
#include "platform/navigator.h"
#include "platform/progress_circle.h"
#include "platform/start_edge.h"
#include "platform/tinted_picture.h"
#include "platform/toast.h"
#include "shared/components/default_button.h"
#include "shared/local/cache_helper.h"
#include "shared/network/color_manager.h"
#include "widgets/text/plain_label.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLoggingCategory>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

Q_LOGGING_CATEGORY(lcFilterEditor, "orvane.filters.editor")

namespace {

// The values read as AARRGGBB, and the leading FF makes them opaque: 0xFF448AFF is red 68, green
// 138, blue 255.
const QColor barColor = QColor::fromRgba(0xFFF9FAFB);
const QColor blueAccent = QColor::fromRgba(0xFF448AFF);
const QColor titleDark = QColor::fromRgba(0xFF1B1642);
const QColor savedGreen = QColor::fromRgba(0xFF4CAF50);
const QColor failedRed = QColor::fromRgba(0xFFF44336);

// The size is in pixels, not points, to match the pixel units of the margins and style sheets
// here.
QFont styledFont(const QString &family, int size, int weight = QFont::Normal)
{
    QFont made(family);
    made.setPixelSize(size);
    made.setWeight(QFont::Weight(weight));
    return made;
}

// Starts from the widget's current palette, so that roles other than the text colour keep their
// values.
void colour(QWidget *widget, const QColor &text)
{
    QPalette palette = widget->palette();
    palette.setColor(QPalette::WindowText, text);
    widget->setPalette(palette);
}

// The first arg() fills each %1, the second fills %2: for "QLineEdit" and 4 the sheet holds a
// "QLineEdit" rule with a 4px radius and a "QLineEdit:focus" rule with the thicker border.
QString outlined(const QString &selector, int radius)
{
    return QStringLiteral("%1 { border: 1.5px solid #FDE3B5; border-radius: %2px; padding: 10px 12px; "
                          "background: white; color: black; }"
                          "%1:focus { border: 2px solid #6758EA; }")
        .arg(selector)
        .arg(radius);
}

// The label over a control, as an outlined field carries it.
QWidget *labelled(const QString &label, QWidget *control)
{
    // The box has no parent until the caller puts it into a layout. Adding the control to the
    // column reparents it into the box, even if it was created as a child of another widget.
    auto *box = new QWidget;
    auto *column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    auto *caption = new PlainLabel(label, box);
    caption->setFont(styledFont(QStringLiteral("DMSans"), 13, QFont::Medium));
    colour(caption, ColorManager::mainColor);
    column->addWidget(caption);
    column->addWidget(control);
    return box;
}

} // namespace

SingleChoiceField::SingleChoiceField(const QString &label, const QPixmap &icon, const QList<ChoiceItem> &options,
                                     QWidget *parent, const QString &hint)
    : QWidget(parent)
{
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    _box = new QComboBox(this);
    _box->setObjectName(QStringLiteral("choice"));
    _box->setFont(styledFont(QStringLiteral("DMSans"), 16));
    _box->setStyleSheet(outlined(QStringLiteral("QComboBox"), 4));
    // The hint entry carries no data, and that is how value() tells it from an option; an id here
    // would turn "no choice" into a choice. For the label "Status" without a hint it reads "Select
    // Status".
    _box->addItem(hint.isEmpty() ? QStringLiteral("Select ") + label : hint);
    for (const ChoiceItem &option : options)
        _box->addItem(option.name, option.id);
    row->addWidget(labelled(label, _box), 1);
    // Aligned to the bottom, so that the picture stands beside the drop-down and not beside the
    // caption above it.
    auto *picture = new PlainLabel(this);
    picture->setPixmap(icon);
    row->addWidget(picture, 0, Qt::AlignBottom);
}

// The test is on the presence of data, not on its text, so an option whose id is an empty string
// would still count as chosen.
std::optional<QString> SingleChoiceField::value() const
{
    const QVariant id = _box->currentData();
    if (!id.isValid())
        return std::nullopt;
    return id.toString();
}

FilterEditorFrame::FilterEditorFrame(QString filterModel, Closing closing, DialogLook look, QWidget *parent)
    : FilterEditorFrame(std::move(filterModel), closing, look, Texts(), parent)
{
}

// The order of the steps matters: _texts is set before the app bar and the name field read it, and
// _entries exists before the first addEntry(). criteria() is pure virtual and the subclass is not
// built yet, so nothing here may call savedFilter().
FilterEditorFrame::FilterEditorFrame(QString filterModel, Closing closing, DialogLook look, Texts texts,
                                     QWidget *parent)
    : QWidget(parent), _filterModel(std::move(filterModel)), _closing(closing), _look(look), _texts(std::move(texts))
{
    setAutoFillBackground(true);
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, Qt::white);
    setPalette(palette);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(_appBar());

    auto *scroll = new QScrollArea(this);
    // Lets the content follow the width of the viewport; the horizontal scroll bar is off, so
    // wider content could not be scrolled into view.
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto *content = new QWidget(scroll);
    content->setObjectName(QStringLiteral("entries"));
    _entries = new QVBoxLayout(content);
    _entries->setContentsMargins(16, 16, 16, 16);
    _entries->setSpacing(16);
    scroll->setWidget(content);
    column->addWidget(scroll, 1);

    addEntry(_buildTextField(picture(QStringLiteral("assets/icons/filter/filter_name.svg"))));
    auto *divider = new QWidget;
    divider->setFixedHeight(16);
    auto *line = new QFrame(divider);
    line->setObjectName(QStringLiteral("divider"));
    line->setFixedHeight(1);
    line->setStyleSheet(QStringLiteral("background: #6758EA;"));
    auto *dividerRow = new QVBoxLayout(divider);
    dividerRow->setContentsMargins(0, 0, 0, 0);
    dividerRow->addWidget(line, 0, Qt::AlignVCenter);
    addEntry(divider);
}

QWidget *FilterEditorFrame::_appBar()
{
    auto *bar = new QWidget(this);
    bar->setObjectName(QStringLiteral("appBar"));
    bar->setAutoFillBackground(true);
    QPalette palette = bar->palette();
    palette.setColor(QPalette::Window, barColor);
    bar->setPalette(palette);
    bar->setFixedHeight(56);
    auto *row = new QHBoxLayout(bar);
    setStartEndMargins(row, 8, 0, 16, 0);
    auto *back = new QToolButton(bar);
    back->setObjectName(QStringLiteral("back"));
    back->setAutoRaise(true);
    back->setIconSize(QSize(24, 24));
    keepBackArrow(back, tintedPicture(QStringLiteral("assets/icons/duotone-icons/navigation/arrow-left.svg"),
                                      QSize(24, 24), ColorManager::mainColor));
    // The navigator is looked up at the click, not while the page is being built; without one the
    // click does nothing.
    connect(back, &QToolButton::clicked, this, [this] {
        if (Navigator *navigator = Navigator::of(this))
            navigator->close(this);
    });
    row->addWidget(back);
    auto *title = new PlainLabel(_texts.title, bar);
    title->setObjectName(QStringLiteral("title"));
    title->setFont(styledFont(QStringLiteral("Lato"), 20, QFont::Medium));
    colour(title, ColorManager::mainColor);
    row->addWidget(title, 1);
    return bar;
}

QWidget *FilterEditorFrame::_buildTextField(const QPixmap &icon)
{
    auto *box = new QWidget;
    auto *column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    if (!_texts.nameLabel.isEmpty()) {
        auto *caption = new PlainLabel(_texts.nameLabel, box);
        caption->setObjectName(QStringLiteral("nameLabel"));
        caption->setFont(styledFont(QStringLiteral("DMSans"), 13, QFont::Medium));
        colour(caption, ColorManager::mainColor);
        column->addWidget(caption);
    }
    _name = new QLineEdit(box);
    _name->setObjectName(QStringLiteral("filterName"));
    _name->setPlaceholderText(QStringLiteral("Enter Filter Name"));
    _name->setMaxLength(255);
    _name->setFont(styledFont(QStringLiteral("DMSans"), 16));
    _name->setStyleSheet(outlined(QStringLiteral("QLineEdit"), 4));
    // The picture at its own size at the end: a line edit's action would
    // shrink it to a small icon.
    const QSize pictureSize = icon.deviceIndependentSize().toSize();
    // A layout set on the line edit itself places the picture inside the field, over its text
    // area.
    auto *end = new QHBoxLayout(_name);
    setStartEndMargins(end, 0, 0, 12, 0);
    end->addStretch();
    auto *picture = new PlainLabel(_name);
    picture->setObjectName(QStringLiteral("filterNameIcon"));
    picture->setPixmap(icon);
    // Lets a click on the picture fall through to the line edit, which then takes the focus as it
    // does elsewhere.
    picture->setAttribute(Qt::WA_TransparentForMouseEvents);
    end->addWidget(picture, 0, Qt::AlignVCenter);
    // Room kept free of text: the picture, its 12 pixel end margin and a gap of 4, so 46 for a
    // picture 30 wide.
    const int clear = pictureSize.width() + 12 + 4;
    // Text margins are given as left and right, not start and end, so the side has to be picked
    // here. The direction is read once, while the field is built.
    if (_name->layoutDirection() == Qt::RightToLeft)
        _name->setTextMargins(clear, 0, 0, 0);
    else
        _name->setTextMargins(0, 0, clear, 0);
    // Leaves 8 pixels above and below the picture: 46 in all for one 30 high.
    _name->setMinimumHeight(pictureSize.height() + 16);
    column->addWidget(_name);
    // The starting text is written out because textChanged does not fire for a field that begins
    // empty. The 255 repeats the limit given to setMaxLength(), so the two must change together.
    auto *counter = new PlainLabel(QStringLiteral("0/255"), box);
    counter->setObjectName(QStringLiteral("counter"));
    counter->setAlignment(Qt::AlignTrailing);
    counter->setFont(styledFont(QStringLiteral("DMSans"), 12));
    colour(counter, QColor(0, 0, 0, 153));
    column->addWidget(counter);
    connect(_name, &QLineEdit::textChanged, counter,
            [counter](const QString &text) { counter->setText(QStringLiteral("%1/255").arg(text.size())); });
    return box;
}

// The field is created without a parent and gets one when addEntry() puts it into the layout. It
// starts without items; the caller supplies them through setItems() or fill().
MultiChoiceField *FilterEditorFrame::_buildDropdown(const QPixmap &icon, const QString &label)
{
    auto *field = new MultiChoiceField(label, icon);
    field->setObjectName(label);
    if (_texts.labelAsHint)
        field->setHint(label);
    // No title is set, because setDialogOptions() replaces it with the field's own label.
    SelectionDialogOptions dialog;
    dialog.searchHint = _texts.searchHint;
    dialog.confirmText = _texts.confirm;
    field->setDialogOptions(std::move(dialog));
    addEntry(field);
    return field;
}

SingleChoiceField *FilterEditorFrame::_buildDropdownFieldSingleValue(const QPixmap &icon,
                                                                     const QList<ChoiceItem> &options,
                                                                     const QString &label)
{
    // An empty hint makes the field fall back to "Select " and the label.
    auto *field = new SingleChoiceField(label, icon, options, nullptr, _texts.labelAsHint ? label : QString());
    field->setObjectName(label);
    addEntry(field);
    return field;
}

// The layout reparents the entry to the scrolled content, which then owns it. An entry added after
// addSaveButton() would land below the button and the stretch.
void FilterEditorFrame::addEntry(QWidget *entry)
{
    _entries->addWidget(entry);
}

void FilterEditorFrame::addSaveButton()
{
    DefaultButtonOptions look;
    look.radius = 10;
    look.fontSize = 22;
    look.isUpperCase = false;
    // The task returned by save() is dropped on purpose: a QCoro task starts at once and runs on
    // without its Task object.
    auto *button = defaultButton([this] { save(); }, _texts.save, look);
    button->setObjectName(QStringLiteral("save"));
    button->setFont(styledFont(QStringLiteral("ABeeZee"), 22));
    _saveButton = button;
    _entries->addWidget(button);
    // The circle takes the button's place during a save. It is hidden explicitly, so showing the
    // page does not bring it up.
    _progress = new ProgressCircle(36, 4, ColorManager::mainColor);
    _progress->setObjectName(QStringLiteral("saving"));
    _progress->hide();
    _entries->addWidget(_progress, 0, Qt::AlignHCenter);
    // Takes up the spare height, so that the entries stay together at the top of a tall page.
    _entries->addStretch();
}

// Both arguments are taken by value, so they live in the coroutine and outlast the caller. One
// look-up can serve several fields, which all get the same choices; a field destroyed during the
// wait is skipped.
QCoro::Task<> FilterEditorFrame::fill(QList<QPointer<MultiChoiceField>> fields, QCoro::Task<Json::Array> load)
{
    const Json::Array items = co_await std::move(load);
    const QList<ChoiceItem> choices = choiceItems(items);
    for (const QPointer<MultiChoiceField> &field : fields) {
        if (field)
            field->setItems(choices);
    }
}

// criterion("status", idList({"0", "20"})) gives {"value": ["0", "20"], "attribute": "status"}.
Json::Object FilterEditorFrame::criterion(const char *attribute, Json::Value value)
{
    Json::Object made;
    made["value"] = std::move(value);
    made["attribute"] = attribute;
    return made;
}

// Keeps the order of the ids; no ids give an empty array, not null.
Json::Array FilterEditorFrame::idList(const QStringList &ids)
{
    Json::Array list;
    for (const QString &id : ids)
        list.push_back(Json::fromQString(id));
    return list;
}

Json::Value FilterEditorFrame::choiceOrEmpty(const std::optional<QString> &choice)
{
    if (choice)
        return Json::fromQString(*choice);
    return Json::Array();
}

// The list is built on the first call and lives until the program ends, so the returned reference
// stays valid.
const QList<ChoiceItem> &FilterEditorFrame::directions()
{
    static const QList<ChoiceItem> options = {{QStringLiteral("asc"), QStringLiteral("Ascending")},
                                              {QStringLiteral("desc"), QStringLiteral("Descending")}};
    return options;
}

// The height serves as the width too: 20 asks for a 20 by 20 picture.
QPixmap FilterEditorFrame::picture(const QString &asset, int height)
{
    return tintedPicture(asset, QSize(height, height), ColorManager::mainColor);
}

Json::Object FilterEditorFrame::savedFilter() const
{
    Json::Object filter;
    filter["name"] = Json::fromQString(_name->text());
    filter["filter_model"] = Json::fromQString(_filterModel);
    filter["user_id"] = CacheHelper::getData(QStringLiteral("id"));
    filter["filter"] = criteria();
    return filter;
}

// The checks stand only here: createFilter() called directly tests neither a running save nor the
// name. The name is not trimmed, so one made of spaces passes. Nothing that touches the page may
// follow the last await, since the save may have closed it.
QCoro::Task<> FilterEditorFrame::save()
{
    if (_saving)
        co_return;
    if (_name->text().isEmpty()) {
        _showEmptyNameDialog();
        co_return;
    }
    co_await createFilter();
}

QCoro::Task<> FilterEditorFrame::createFilter()
{
    _setSaving(true);
    // Composed before the await, so edits made while the request runs do not change what is sent.
    const Json::Object filter = savedFilter();
    // What is needed after the await is copied into locals, since members cannot be read once the
    // page is gone. The window is held separately because the toast is shown there even if the
    // page no longer exists.
    const QPointer<FilterEditorFrame> self(this);
    const QPointer<QWidget> window(this->window());
    const Closing closing = _closing;
    const Json::Value token = CacheHelper::getData(QStringLiteral("token"));
    // Starts as a failure, so that a missing token sends no request and takes the same path as a
    // refused save, ending in the red toast.
    Status outcome = Error{QStringLiteral("no token is stored")};
    if (token.is_string())
        outcome = co_await Filter::createFilter(Json::toQString(token.get_string()), filter);
    if (!outcome)
        qCDebug(lcFilterEditor).noquote() << "Filter not saved: " + outcome.error();

    // A failed save gives false under OnSuccess, so the page stays with its entries intact; under
    // Always it gives true.
    const bool closes = outcome.ok() || closing == Closing::Always;
    // The saving state is reset first, so listeners get savingChanged(false) before the page is
    // closed, and a page that stays open has its button back.
    if (self) {
        self->_setSaving(false);
        if (closes) {
            if (Navigator *navigator = Navigator::of(self))
                navigator->close(self);
        }
    }
    if (outcome)
        showToast(window, QStringLiteral("Filter saved successfully!"), ToastStyle{savedGreen, Qt::white});
    else
        showToast(window, QStringLiteral("Failed to save filter: ") + outcome.error(),
                  ToastStyle{failedRed, Qt::white});
}

// The flag changes before the signal goes out, so a slot that reads saving() sees the new value.
void FilterEditorFrame::_setSaving(bool saving)
{
    _saving = saving;
    // Both widgets are created in addSaveButton(), so this one test covers the progress circle
    // too.
    if (_saveButton) {
        _saveButton->setVisible(!saving);
        _progress->setVisible(saving);
    }
    emit savingChanged(saving);
}

void FilterEditorFrame::_showEmptyNameDialog()
{
    // Without a navigator there is nowhere to open the dialog, and the save ends silently.
    Navigator *navigator = Navigator::of(this);
    if (!navigator)
        return;
    const bool blue = _look == DialogLook::BlueAccent;
    auto *title = new PlainLabel(QStringLiteral("Filter Name"));
    title->setFont(styledFont(QStringLiteral("DMSans"), 18, blue ? QFont::Bold : QFont::DemiBold));
    colour(title, blue ? blueAccent : titleDark);

    auto *content = new QWidget;
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    column->addWidget(MaterialIcon::label(MaterialIcon::errorOutline, 40, Qt::red, content), 0, Qt::AlignHCenter);
    auto *text = new PlainLabel(QStringLiteral("The filter name must not be empty."), content);
    text->setObjectName(QStringLiteral("message"));
    text->setAlignment(Qt::AlignCenter);
    text->setWordWrap(true);
    text->setFont(styledFont(QStringLiteral("DMSans"), 16));
    colour(text, QColor(0, 0, 0, 222));
    column->addWidget(text);

    auto *ok = new QPushButton(QStringLiteral("OK"));
    ok->setObjectName(QStringLiteral("ok"));
    ok->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: white; border: none; border-radius: 8px; "
                                     "padding: 8px 20px; }")
                          .arg((blue ? blueAccent : ColorManager::mainColor).name()));
    AlertDialog::Style style;
    style.background = Qt::white;
    style.radius = 12;
    auto *dialog = new AlertDialog(title, content, {ok}, style);
    dialog->setObjectName(QStringLiteral("emptyNameDialog"));
    // The dialog is the connection's context, so the connection ends with it; the navigator is
    // held by a guarded pointer in case it goes first.
    connect(ok, &QPushButton::clicked, dialog, [navigator = QPointer<Navigator>(navigator), dialog] {
        if (navigator)
            navigator->close(dialog);
    });
    RouteOptions options;
    options.kind = RouteKind::Dialog;
    // With dismissing switched off, OK is the control wired here to close the dialog.
    options.dismissible = false;
    navigator->open(dialog, options);
}
