#pragma once

#include "shared/utilities/json.h"

#include <QList>
#include <QPair>
#include <QPointer>
#include <QWidget>

class ProvinceLookup;
class QVBoxLayout;

// A read-only other address of a details screen: unit, address, city,
// province, country and postal code, the province named from its country's
// provinces, which the screen's look-up asks once per country; a spinner
// while they are on the way. Without a country it shows the stored "prov"
// and asks nothing. Subclasses draw the values.
class ProvinceNamedAddress : public QWidget {
    Q_OBJECT
public:
    bool isLoading() const { return _loading; }
    // The shown values by label key, in their order.
    const QList<QPair<QString, QString>> &values() const { return _values; }

protected:
    ProvinceNamedAddress(Json::Object address, ProvinceLookup *lookup, QWidget *parent);

    // Shows the values or the spinner; the subclass calls it once it can draw.
    void _redraw();
    // Fills the emptied column with the values.
    virtual void _draw(QVBoxLayout *column, const QList<QPair<QString, QString>> &values) = 0;

private:
    void _show(const Json::Array &provinces);

    const Json::Object _address;
    QPointer<ProvinceLookup> _lookup;
    QVBoxLayout *_column;
    bool _loading = false;
    QList<QPair<QString, QString>> _values;
};
