#include "platform/forms/msgbox.h"

#include "platform/forms/form.h"
#include "platform/forms/form_p.h"
#include "platform/forms/twips.h"
#include "platform/strings/interface_settings.h"

#include <QApplication>
#include <QGridLayout>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>

#include <optional>
#include <vector>

namespace forms {
namespace {

MsgBoxAnswerer &answerer()
{
    static MsgBoxAnswerer current;
    return current;
}

// The answers of a style's buttons, left to right.
std::vector<int> answersOf(int style)
{
    switch (style & 0x0F) {
    case vbOKCancel:
        return {vbOK, vbCancel};
    case vbAbortRetryIgnore:
        return {vbAbort, vbRetry, vbIgnore};
    case vbYesNoCancel:
        return {vbYes, vbNo, vbCancel};
    case vbYesNo:
        return {vbYes, vbNo};
    case vbRetryCancel:
        return {vbRetry, vbCancel};
    default:
        return {vbOK};
    }
}

QString caption(int answer, bool catalan)
{
    switch (answer) {
    case vbOK:
        return catalan ? QStringLiteral("D'acord") : QStringLiteral("Aceptar");
    case vbCancel:
        return catalan ? QStringLiteral("Cancel·la") : QStringLiteral("Cancelar");
    case vbAbort:
        return catalan ? QStringLiteral("Avorta") : QStringLiteral("Anular");
    case vbRetry:
        return catalan ? QStringLiteral("Reintenta") : QStringLiteral("Reintentar");
    case vbIgnore:
        return catalan ? QStringLiteral("Ignora") : QStringLiteral("Omitir");
    case vbYes:
        return QStringLiteral("Sí");
    default:
        return QStringLiteral("No");
    }
}

// The property that keeps a button's answer.
const char *const AnswerProperty = "velmoraAnswer";

// The window that asks a question: the window last active, the main window
// that holds it and the field of it that has the keyboard.
struct Asker {
    QPointer<Form> form;
    QPointer<QWidget> owner;
    QPointer<QWidget> field;
};

Asker asker()
{
    Asker a;
    a.owner = QApplication::activeWindow();
    Form *form = activeForm();
    if (form && form->isVisible() && (!a.owner || a.owner == form->window())) {
        a.form = form;
        a.owner = form->window();
    }
    // The field that has the keyboard, or will have it once its window is
    // active again, or the one the window's disabling took it from.
    if (a.form) {
        a.field = EventDispatcher::fieldInUse(a.form);
    } else if (QWidget *field = a.owner ? a.owner->focusWidget() : nullptr) {
        a.field = field;
    }
    return a;
}

// The box closed: the keyboard goes back to the window that asked and to its
// field, before the main window gives it to the first field of another of
// its windows. A field hidden or disabled meanwhile is left alone (a window
// disabled while it works gets its field back when the work ends: KeptField).
void giveKeyboardBack(const Asker &a)
{
    if (!a.owner || !a.owner->isVisible())
        return;
    if (a.form && a.form->isVisible()) {
        auto *sub = qobject_cast<QMdiSubWindow *>(a.form->frameWidget());
        if (sub && sub->mdiArea() && sub->mdiArea()->activeSubWindow() != sub)
            sub->mdiArea()->setActiveSubWindow(sub);
    }
    if (a.field && a.field->isVisible() && a.field->isEnabled() && a.field->window() == a.owner) {
        // The keyboard given back is no taking of the field: its list stays closed.
        std::optional<ListsKeptClosed> closed;
        if (a.form)
            closed.emplace(*a.form);
        a.field->setFocus(Qt::OtherFocusReason);
    }
    a.owner->activateWindow();
}

int showBox(const QString &prompt, int style)
{
    const QString platform = QGuiApplication::platformName();
    if (platform == QStringLiteral("offscreen") || platform == QStringLiteral("minimal")) {
        qWarning("velmora: message shown with nobody to answer it: \"%s\"", qPrintable(prompt));
        return defaultAnswer(style);
    }
    const Asker asking = asker();
    const std::unique_ptr<QMessageBox> box = messageBox(prompt, style, asking.owner);
    box->exec();
    int answer = answersOf(style).back() == vbCancel ? vbCancel : defaultAnswer(style);
    if (const QAbstractButton *clicked = box->clickedButton())
        answer = clicked->property(AnswerProperty).toInt();
    giveKeyboardBack(asking);
    return answer;
}

} // namespace

std::unique_ptr<QMessageBox> messageBox(const QString &prompt, int style, QWidget *parent)
{
    auto box = std::make_unique<QMessageBox>(parent);
    box->setWindowTitle(QGuiApplication::applicationDisplayName());
    box->setText(prompt);
    switch (style & 0x70) {
    case vbCritical:
        box->setIcon(QMessageBox::Critical);
        break;
    case vbQuestion:
        box->setIcon(QMessageBox::Question);
        break;
    case vbExclamation:
        box->setIcon(QMessageBox::Warning);
        break;
    case vbInformation:
        box->setIcon(QMessageBox::Information);
        break;
    default:
        box->setIcon(QMessageBox::NoIcon);
        break;
    }
    const bool catalan = strings::interfaceSettings().Idioma == QStringLiteral("cat");
    const std::vector<int> answers = answersOf(style);
    std::vector<QPushButton *> buttons;
    for (int answer : answers) {
        const auto role = answer == vbCancel        ? QMessageBox::RejectRole
            : answer == vbNo && answers.size() == 2 ? QMessageBox::NoRole
                                                    : QMessageBox::AcceptRole;
        buttons.push_back(box->addButton(caption(answer, catalan), role));
        buttons.back()->setProperty(AnswerProperty, answer);
    }
    const std::size_t def = static_cast<std::size_t>((style >> 8) & 3);
    box->setDefaultButton(buttons[def < buttons.size() ? def : 0]);
    // Esc answers Cancel where there is one, OK where it is the only button.
    for (std::size_t i = 0; i < answers.size(); ++i)
        if (answers[i] == vbCancel || answers.size() == 1)
            box->setEscapeButton(buttons[i]);
    // A short message would make a box so narrow that its title bar cuts the program's name.
    if (auto *grid = qobject_cast<QGridLayout *>(box->layout()))
        grid->addItem(
            new QSpacerItem(twipsToPixels(MessageBoxMinWidthTwips), 0), grid->rowCount(), 0, 1, grid->columnCount());
    return box;
}

int defaultAnswer(int style)
{
    const std::vector<int> answers = answersOf(style);
    const std::size_t def = static_cast<std::size_t>((style >> 8) & 3);
    return answers[def < answers.size() ? def : 0];
}

int MsgBox(const QString &prompt, int style)
{
    // The user answers it: the key that asked it leaves the keyboard where the answer does.
    if (QCoreApplication::instance())
        EventDispatcher::instance().interrupted();
    if (answerer())
        return answerer()(prompt, style);
    return showBox(prompt, style);
}

MsgBoxAnswerer installMsgBoxAnswerer(MsgBoxAnswerer replacement)
{
    MsgBoxAnswerer previous = std::move(answerer());
    answerer() = std::move(replacement);
    return previous;
}

namespace {

BeepHook &beepHook()
{
    static BeepHook hook;
    return hook;
}

} // namespace

void beep()
{
    if (beepHook())
        beepHook()();
    else
        QApplication::beep();
}

BeepHook installBeepHook(BeepHook hook)
{
    BeepHook previous = std::move(beepHook());
    beepHook() = std::move(hook);
    return previous;
}

} // namespace forms
