/*
 * Compares a box with the wanted lines and rewrites it only when a key, a text or the count
 * differs. fillKeepingKey remembers the chosen key, refills and looks that key up among the new
 * lines; fillUnchosen ends with no line chosen. The templates holds and findKey serve both kinds
 * of box, and the refill overloads cover what differs between them.
 */
#include "shell/common/list_fill.h"

#include "platform/forms/controls.h"

#include <QSignalBlocker>
#include <QStringList>

namespace shell {

namespace {

// textAt reads the text of line i, because the two boxes name that method differently. Order
// counts: the same items in another order are a difference.
template <class Box> bool holds(const Box *box, const std::vector<ListItem> &items, auto textAt)
{
    if (box->count() != static_cast<int>(items.size()))
        return false;
    for (int i = 0; i < box->count(); ++i) {
        const ListItem &item = items[static_cast<std::size_t>(i)];
        if (box->itemValue(i) != item.key || textAt(i) != item.text)
            return false;
    }
    return true;
}

void refill(forms::ListBox *box, const std::vector<ListItem> &items)
{
    QStringList texts;
    QList<qint32> keys;
    texts.reserve(static_cast<qsizetype>(items.size()));
    keys.reserve(static_cast<qsizetype>(items.size()));
    for (const ListItem &i : items) {
        texts.append(i.text);
        keys.append(i.key);
    }
    box->setLines(texts, keys);
}

void refill(forms::ComboBox *box, const std::vector<ListItem> &items)
{
    box->clear();
    for (const ListItem &i : items)
        box->addItem(i.text, i.key);
    // Leaves no line current, whatever the adding did to the index; callers then set their own
    // choice.
    box->setCurrentIndex(-1);
}

// Where a key occurs twice, the first line wins.
template <class Box> int findKey(const Box *box, qint32 key)
{
    for (int i = 0; i < box->count(); ++i)
        if (box->itemValue(i) == key)
            return i;
    return -1;
}

} // namespace

bool fillKeepingKey(forms::ListBox *box, const std::vector<ListItem> &items)
{
    if (holds(box, items, [box](int i) { return box->lineText(i); }))
        return false;
    const QSignalBlocker quiet(box);
    const std::optional<qint32> kept = chosenKey(box);
    refill(box, items);
    if (kept)
        box->setListIndex(findKey(box, *kept));
    return true;
}

bool fillKeepingKey(forms::ComboBox *box, const std::vector<ListItem> &items)
{
    if (holds(box, items, [box](int i) { return box->itemText(i); }))
        return false;
    const QSignalBlocker quiet(box);
    const std::optional<qint32> kept = chosenKey(box);
    refill(box, items);
    box->setCurrentIndex(kept ? findKey(box, *kept) : -1);
    return true;
}

void fillUnchosen(forms::ListBox *box, const std::vector<ListItem> &items)
{
    // Blocks the signals of the index change below as well, which runs even when the lines already
    // match.
    const QSignalBlocker quiet(box);
    if (!holds(box, items, [box](int i) { return box->lineText(i); }))
        refill(box, items);
    box->setListIndex(-1);
}

void fillUnchosen(forms::ComboBox *box, const std::vector<ListItem> &items)
{
    const QSignalBlocker quiet(box);
    if (!holds(box, items, [box](int i) { return box->itemText(i); }))
        refill(box, items);
    box->setCurrentIndex(-1);
}

int indexOfKey(const forms::ListBox *box, qint32 key)
{
    return findKey(box, key);
}
int indexOfKey(const forms::ComboBox *box, qint32 key)
{
    return findKey(box, key);
}

std::optional<qint32> chosenKey(const forms::ListBox *box)
{
    const int i = box->listIndex();
    return i < 0 ? std::nullopt : std::optional<qint32>(box->itemValue(i));
}

std::optional<qint32> chosenKey(const forms::ComboBox *box)
{
    const int i = box->currentIndex();
    return i < 0 ? std::nullopt : std::optional<qint32>(box->itemValue(i));
}

} // namespace shell
