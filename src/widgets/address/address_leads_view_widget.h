#pragma once

#include "shared/utilities/json.h"

#include <QPointer>
#include <QVBoxLayout>
#include <QWidget>

class ProvinceLookup;

// The read-only address of the lead details: seven labelled values; the
// province shown by its name once the country's provinces are known.
class AddressLeadsViewWidget : public QWidget {
    Q_OBJECT
public:
    // lookup: shared by the blocks of one screen; none gives the block its own.
    explicit AddressLeadsViewWidget(Json::Object address, ProvinceLookup *lookup = nullptr, QWidget *parent = nullptr);

    // Redraws with the address; provinces already looked up are reused.
    void setAddress(Json::Object address);
    bool isLoading() const { return _loading; }
    // The shown values by label, in their order.
    QList<QPair<QString, QString>> values() const { return _values; }

    // The province shown for the address with that province list.
    static QString provinceName(const Json::Object &address, const Json::Array &provinces);

private:
    QString _countryOf() const;
    void _redraw();
    void _show(const Json::Array &provinces);
    void _clear();

    Json::Object _address;
    QPointer<ProvinceLookup> _lookup;
    QVBoxLayout *_column;
    bool _loading = false;
    QList<QPair<QString, QString>> _values;
};
