#include "platform/forms/controls.h"

#include "platform/text/apostrophes.h"

#include <QSignalBlocker>

namespace forms {

int findPrefix(int count, const std::function<QString(int)> &lineAt, const QString &prefix, int start)
{
    if (count <= 0)
        return -1;
    const int first = start < 0 || start >= count ? 0 : start + 1;
    // As the data layer compares names: the apostrophe's three forms are one.
    const QString wanted = text::plainApostrophes(prefix);
    for (int k = 0; k < count; ++k) {
        const int i = (first + k) % count;
        if (text::plainApostrophes(lineAt(i)).startsWith(wanted, Qt::CaseInsensitive))
            return i;
    }
    return -1;
}

ListBox::ListBox(QWidget *parent)
    : QListWidget(parent)
{
    setSelectionMode(QAbstractItemView::SingleSelection);
}

void ListBox::addItem(const QString &text, qint32 itemData)
{
    QListWidget::addItem(text);
    setItemValue(count() - 1, itemData);
}

void ListBox::addLines(const QStringList &texts, const QList<qint32> &itemData)
{
    const int first = count();
    QListWidget::addItems(texts);
    // No view shows ItemData: its changes need not be told, line by line.
    const QSignalBlocker quiet(model());
    for (qsizetype i = 0; i < texts.size() && i < itemData.size(); ++i)
        item(first + static_cast<int>(i))->setData(Qt::UserRole, itemData[i]);
}

qint32 ListBox::itemValue(int index) const
{
    const QListWidgetItem *line = item(index);
    return line ? line->data(Qt::UserRole).toInt() : 0;
}

void ListBox::setItemValue(int index, qint32 value)
{
    if (QListWidgetItem *line = item(index))
        line->setData(Qt::UserRole, value);
}

QString ListBox::lineText(int index) const
{
    const QListWidgetItem *line = item(index);
    return line ? line->text() : QString();
}

int ListBox::listIndex() const
{
    const QList<QListWidgetItem *> chosen = selectedItems();
    return chosen.isEmpty() ? -1 : row(chosen.first());
}

QString ListBox::selectedText() const
{
    return lineText(listIndex());
}

void ListBox::setListIndex(int index)
{
    if (index < 0 || index >= count()) {
        setCurrentRow(-1);
        clearSelection();
        return;
    }
    setCurrentRow(index);
    scrollToItem(item(index));
}

int ListBox::findString(const QString &prefix, int start) const
{
    return findPrefix(
        count(), [this](int i) { return lineText(i); }, prefix, start);
}

ComboBox::ComboBox(QWidget *parent)
    : QComboBox(parent)
{
}

void ComboBox::addItem(const QString &text, qint32 itemData)
{
    QComboBox::addItem(text, itemData);
}

qint32 ComboBox::itemValue(int index) const
{
    return itemData(index).toInt();
}

void ComboBox::setItemValue(int index, qint32 value)
{
    setItemData(index, value);
}

int ComboBox::findString(const QString &prefix, int start) const
{
    return findPrefix(
        count(), [this](int i) { return itemText(i); }, prefix, start);
}

Label::Label(QWidget *parent)
    : QLabel(parent)
{
}

Label::Label(const QString &caption, QWidget *parent)
    : QLabel(caption, parent)
{
}

void Label::setCaption(const QString &caption)
{
    if (caption == text())
        return;
    setText(caption);
    emit captionChanged();
}

} // namespace forms
