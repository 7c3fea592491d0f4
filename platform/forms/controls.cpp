#include "platform/forms/controls.h"

#include "platform/forms/form.h"
#include "platform/text/apostrophes.h"

#include <QAbstractItemView>
#include <QCoreApplication>
#include <QKeyEvent>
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

namespace {

// A line that keeps its ItemData beside its text rather than among its roles:
// lists of many thousand lines are refilled on every activation.
class KeyedLine : public QListWidgetItem {
public:
    KeyedLine(const QString &text, qint32 key)
        : QListWidgetItem(text)
        , m_key(key)
    {
    }
    QVariant data(int role) const override
    {
        return role == Qt::UserRole ? QVariant(m_key) : QListWidgetItem::data(role);
    }
    void setData(int role, const QVariant &value) override
    {
        if (role == Qt::UserRole)
            m_key = value.toInt();
        else
            QListWidgetItem::setData(role, value);
    }

private:
    qint32 m_key;
};

} // namespace

void ListBox::addItem(const QString &text, qint32 itemData)
{
    QListWidget::addItem(new KeyedLine(text, itemData));
}

void ListBox::setLines(const QStringList &texts, const QList<qint32> &itemData)
{
    clear();
    {
        // The view is not told line by line...
        const QSignalBlocker quiet(model());
        for (qsizetype i = 0; i < texts.size(); ++i)
            QListWidget::addItem(new KeyedLine(texts[i], i < itemData.size() ? itemData[i] : 0));
    }
    // ...but once, as a list read anew.
    reset();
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

namespace {

// Enter in a combo's dropped list: the list closes on its line and the combo gets the key.
class DroppedListEnter : public QObject {
public:
    explicit DroppedListEnter(ComboBox *combo)
        : QObject(combo)
        , m_combo(combo)
    {
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() != QEvent::KeyPress)
            return QObject::eventFilter(watched, event);
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key != Qt::Key_Return && key != Qt::Key_Enter)
            return QObject::eventFilter(watched, event);
        const int row = m_combo->view()->currentIndex().row();
        if (row >= 0)
            m_combo->setCurrentIndex(row);
        m_combo->hidePopup();
        QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
        QCoreApplication::sendEvent(m_combo, &enter);
        return true;
    }

private:
    ComboBox *m_combo;
};

} // namespace

ComboBox::ComboBox(QWidget *parent)
    : QComboBox(parent)
{
}

void ComboBox::dropDown()
{
    if (!isVisible() || count() == 0)
        return;
    // A window that is opening gives its first field the focus before it is
    // placed: the list drops down under its box once the window is in place.
    for (QWidget *w = parentWidget(); w; w = w->parentWidget()) {
        auto *form = qobject_cast<Form *>(w);
        if (form && form->keepsListsClosed())
            return;
        if (form && form->isOpening()) {
            connect(
                form, &Form::opened, this,
                [this] {
                    if (hasFocus())
                        dropDown();
                },
                Qt::SingleShotConnection);
            return;
        }
    }
    if (!m_enterFromList) {
        view()->installEventFilter(new DroppedListEnter(this));
        m_enterFromList = true;
    }
    showPopup();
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
