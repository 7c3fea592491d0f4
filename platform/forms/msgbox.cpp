#include "platform/forms/msgbox.h"

#include "platform/strings/interface_settings.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>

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
        return { vbOK, vbCancel };
    case vbAbortRetryIgnore:
        return { vbAbort, vbRetry, vbIgnore };
    case vbYesNoCancel:
        return { vbYes, vbNo, vbCancel };
    case vbYesNo:
        return { vbYes, vbNo };
    case vbRetryCancel:
        return { vbRetry, vbCancel };
    default:
        return { vbOK };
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

int showBox(const QString &prompt, int style)
{
    const QString platform = QGuiApplication::platformName();
    if (platform == QStringLiteral("offscreen") || platform == QStringLiteral("minimal")) {
        qWarning("velmora: message shown with nobody to answer it: \"%s\"", qPrintable(prompt));
        return defaultAnswer(style);
    }
    QMessageBox box(QApplication::activeWindow());
    box.setWindowTitle(QGuiApplication::applicationDisplayName());
    box.setText(prompt);
    switch (style & 0x70) {
    case vbCritical:
        box.setIcon(QMessageBox::Critical);
        break;
    case vbQuestion:
        box.setIcon(QMessageBox::Question);
        break;
    case vbExclamation:
        box.setIcon(QMessageBox::Warning);
        break;
    case vbInformation:
        box.setIcon(QMessageBox::Information);
        break;
    default:
        box.setIcon(QMessageBox::NoIcon);
        break;
    }
    const bool catalan = strings::interfaceSettings().Idioma == QStringLiteral("cat");
    const std::vector<int> answers = answersOf(style);
    std::vector<QPushButton *> buttons;
    for (int answer : answers) {
        const auto role = answer == vbCancel        ? QMessageBox::RejectRole
            : answer == vbNo && answers.size() == 2 ? QMessageBox::NoRole
                                                    : QMessageBox::AcceptRole;
        buttons.push_back(box.addButton(caption(answer, catalan), role));
    }
    const std::size_t def = static_cast<std::size_t>((style >> 8) & 3);
    box.setDefaultButton(buttons[def < buttons.size() ? def : 0]);
    // Esc answers Cancel where there is one, OK where it is the only button.
    for (std::size_t i = 0; i < answers.size(); ++i)
        if (answers[i] == vbCancel || answers.size() == 1)
            box.setEscapeButton(buttons[i]);
    box.exec();
    for (std::size_t i = 0; i < buttons.size(); ++i)
        if (box.clickedButton() == buttons[i])
            return answers[i];
    return answers.back() == vbCancel ? vbCancel : defaultAnswer(style);
}

} // namespace

int defaultAnswer(int style)
{
    const std::vector<int> answers = answersOf(style);
    const std::size_t def = static_cast<std::size_t>((style >> 8) & 3);
    return answers[def < answers.size() ? def : 0];
}

int MsgBox(const QString &prompt, int style)
{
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
