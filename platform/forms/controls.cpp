#include "platform/forms/controls.h"

#include "platform/forms/form.h"
#include "platform/forms/form_p.h"
#include "platform/text/apostrophes.h"

#include <QAbstractItemView>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QSignalBlocker>

#include <memory>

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

// The keys a combo's dropped list keeps: those that move in it or search it
// (arrows, pages, Home and End, letters and digits), Escape and F4, which
// close it as it was, those held with Ctrl or Alt, and a modifier or lock alone.
bool keptByList(const QKeyEvent *key)
{
    switch (key->key()) {
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_Left:
    case Qt::Key_Right:
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
    case Qt::Key_Home:
    case Qt::Key_End:
    case Qt::Key_Escape:
    case Qt::Key_F4:
    case Qt::Key_Shift:
    case Qt::Key_Control:
    case Qt::Key_Alt:
    case Qt::Key_AltGr:
    case Qt::Key_Meta:
    case Qt::Key_CapsLock:
    case Qt::Key_NumLock:
    case Qt::Key_ScrollLock:
        return true;
    default:
        break;
    }
    if (key->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))
        return true;
    const QString text = key->text();
    return text.size() == 1 && (text.at(0).isLetterOrNumber() || text.at(0) == QLatin1Char(' '));
}

// Any other key typed into a combo's dropped list closes it on its line and
// reaches the combo as the user's own, as it would with the list closed: Enter
// goes on from the line chosen, and the window takes the keys it sees before
// its fields (the numeric keypad's "+" saves).
class DroppedListKeys : public QObject {
public:
    explicit DroppedListKeys(ComboBox *combo)
        : QObject(combo)
        , m_combo(combo)
    {
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() != QEvent::KeyPress)
            return QObject::eventFilter(watched, event);
        const auto *typed = static_cast<QKeyEvent *>(event);
        if (keptByList(typed))
            return QObject::eventFilter(watched, event);
        const int row = m_combo->view()->currentIndex().row();
        if (row >= 0)
            m_combo->setCurrentIndex(row);
        m_combo->hidePopup();
        const bool enter = typed->key() == Qt::Key_Return || typed->key() == Qt::Key_Enter;
        const std::unique_ptr<QKeyEvent> key(enter
                ? new QKeyEvent(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"))
                : typed->clone());
        if (typed->spontaneous())
            EventDispatcher::instance().passUserKey(m_combo, key.get());
        else
            QCoreApplication::sendEvent(m_combo, key.get());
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
    if (!m_listKeys) {
        view()->installEventFilter(new DroppedListKeys(this));
        m_listKeys = true;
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
