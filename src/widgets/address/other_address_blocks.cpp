/*
 * Keeps a changing list of address editors in one column and turns them into plain values for a
 * form. A new block gets four text controllers that die with it, and its callbacks write the last
 * chosen country and province into fields shared by the blocks, which addNext then reads. The
 * block list gives the order, while a hash leads from a block to its texts; add and remove must
 * change both together.
 */
#include "widgets/address/other_address_blocks.h"

#include "platform/text_editing_controller.h"
#include "widgets/address/address_widget.h"

#include <QVBoxLayout>

OtherAddressBlocks::OtherAddressBlocks(QVBoxLayout *column, QObject *parent) : QObject(parent), _column(column) {}

AddressWidget *OtherAddressBlocks::add(const Json::Array &initialProvinces, const Json::Array &countries,
                                       const QStringList &texts, std::optional<QString> country,
                                       std::optional<QString> province)
{
    // The block's own texts live as long as the block.
    auto *holder = new QObject(this);
    QList<TextEditingController *> controllers;
    // A missing text becomes an empty one, because QList::value gives a default past the end;
    // addNext relies on this when it passes no texts.
    for (int i = 0; i < 4; ++i)
        controllers.append(new TextEditingController(texts.value(i), holder));
    auto *block = new AddressWidget(
        initialProvinces, countries, {controllers.at(0), controllers.at(1), controllers.at(2), controllers.at(3)},
        std::move(country), std::move(province),
        AddressCallbacks{[this](const QString &chosen) { _lastCountry = chosen; },
                         [this](const std::optional<QString> &chosen) { _lastProvince = chosen; }, nullptr});
    // The controllers had to exist before the block, so their holder first belonged to this
    // object. From here on, deleting the block deletes them too.
    holder->setParent(block);
    block->setObjectName(QStringLiteral("otherAddress"));
    // The block is known only once it exists: its delete removes itself.
    connect(block->deleteButton(), &QPushButton::clicked, this, [this, block] { remove(block); });
    _blocks.append(block);
    _texts.insert(block, controllers);
    _column->addWidget(block);
    emit countChanged();
    return block;
}

AddressWidget *OtherAddressBlocks::addNext(const Json::Array &initialProvinces, const Json::Array &countries)
{
    return add(initialProvinces, countries, {}, _lastCountry, _lastProvince);
}

void OtherAddressBlocks::remove(AddressWidget *block)
{
    // A block already removed is ignored, so a second click before the deferred deletion neither
    // counts nor emits again.
    if (!_blocks.removeOne(block))
        return;
    _texts.remove(block);
    // The deletion waits for the event loop, since the call may come from the block's own button,
    // so the block is hidden at once.
    block->hide();
    block->deleteLater();
    emit countChanged();
}

void OtherAddressBlocks::clear()
{
    // Walks a copy because remove takes blocks out of the list.
    for (AddressWidget *block : QList<AddressWidget *>(_blocks))
        remove(block);
}

void OtherAddressBlocks::setCountries(const Json::Array &countries)
{
    for (AddressWidget *block : std::as_const(_blocks))
        block->setCountries(countries);
}

QList<OtherAddress> OtherAddressBlocks::values() const
{
    QList<OtherAddress> values;
    for (AddressWidget *block : _blocks) {
        const QList<TextEditingController *> &texts = _texts[block];
        // The order here is province, city, country, unit, address and postal code, unlike the
        // order of the stored texts.
        values.append({block->province(), texts.at(2)->text(), block->country(), texts.at(0)->text(),
                       texts.at(1)->text(), texts.at(3)->text()});
    }
    return values;
}
