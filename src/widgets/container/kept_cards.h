#pragma once

#include <QHash>
#include <QPair>
#include <QPointer>
#include <QString>

// Cards kept from one draw of a list to the next, one per row. A row is known
// by its id and by how many rows before it in the same draw carried that id,
// so rows with a repeated id, or with none, each keep a card of their own.
// A draw asks `reuse` for every row in order, hands the card it shows to
// `keep`, and ends with `finishDraw`, which deletes the cards no row took.
template <class Card> class KeptCards {
public:
    // The card the row with this id showed in the last draw; null for a new row.
    Card *reuse(const QString &id) const { return _cards.value(Key(id, _seen.value(id))); }

    // The row with this id shows the card in this draw.
    void keep(const QString &id, Card *card)
    {
        int &seen = _seen[id];
        _drawn.insert(Key(id, seen), card);
        ++seen;
    }

    void finishDraw()
    {
        for (auto it = _cards.cbegin(); it != _cards.cend(); ++it) {
            if (it.value() && _drawn.value(it.key()) != it.value())
                it.value()->deleteLater();
        }
        _cards = std::move(_drawn);
        _drawn.clear();
        _seen.clear();
    }

    // The card of the first row with this id; null when none shows.
    Card *first(const QString &id) const { return _cards.value(Key(id, 0)); }

private:
    using Key = QPair<QString, int>;

    QHash<Key, QPointer<Card>> _cards;
    QHash<Key, QPointer<Card>> _drawn;
    QHash<QString, int> _seen;
};
