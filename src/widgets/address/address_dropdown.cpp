#include "widgets/address/address_dropdown.h"

#include "shared/network/color_manager.h"

#include <QAbstractItemView>
#include <QVBoxLayout>

AddressDropdown::AddressDropdown(const QString &label, ChangeHandler onChanged, QWidget *parent)
    : QWidget(parent), _label(new QLabel(label)), _combo(new QComboBox), _onChanged(std::move(onChanged))
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    QPalette palette = _label->palette();
    palette.setColor(QPalette::WindowText, ColorManager::mainColor);
    _label->setPalette(palette);
    column->addWidget(_label);
    _combo->setObjectName(QStringLiteral("dropdown"));
    _combo->setMinimumHeight(44);
    _combo->setStyleSheet(QStringLiteral("QComboBox { border: 1.5px solid #FDE3B5; border-radius: 8px;"
                                         " padding: 4px 12px; color: #0F172A; background: transparent; }"
                                         "QComboBox:focus { border: 2px solid #6758EA; }"
                                         "QComboBox:disabled { border: 1px solid #FDE3B5; }"
                                         "QComboBox QAbstractItemView { color: #0F172A; }"));
    _combo->view()->setMaximumWidth(200);
    column->addWidget(_combo);
    connect(_combo, &QComboBox::activated, this, [this](int index) {
        if (!_filling && _onChanged)
            _onChanged(_combo->itemData(index).toString());
    });
}

QString AddressDropdown::idOf(const Json::Value &item)
{
    if (!item.is_object())
        return {};
    const Json::Value *id = item.get_object().if_contains("id");
    return id ? QString::fromStdString(Json::mapText(*id)) : QString();
}

void AddressDropdown::setItems(const Json::Array &items, const std::optional<QString> &current)
{
    _filling = true;
    _combo->clear();
    int selected = -1;
    for (const Json::Value &item : items) {
        const QString id = idOf(item);
        const Json::Value *name = item.is_object() ? item.get_object().if_contains("name") : nullptr;
        _combo->addItem(name ? QString::fromStdString(Json::mapText(*name)) : QString(), id);
        if (current && selected < 0 && id == *current)
            selected = _combo->count() - 1;
    }
    _combo->setCurrentIndex(selected);
    _filling = false;
}

std::optional<QString> AddressDropdown::value() const
{
    if (_combo->currentIndex() < 0)
        return std::nullopt;
    return _combo->currentData().toString();
}

QStringList AddressDropdown::names() const
{
    QStringList names;
    for (int i = 0; i < _combo->count(); ++i)
        names.append(_combo->itemText(i));
    return names;
}
