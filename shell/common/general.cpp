#include "shell/common/general.h"

#include "platform/forms/busy.h"
#include "platform/forms/form.h"
#include "platform/forms/status_panels.h"
#include "shell/common/amounts.h"
#include "shell/common/state.h"

#include <limits>
#include <stdexcept>

namespace shell {

namespace {

std::function<void(bool)> &activaMenusHandler()
{
    static std::function<void(bool)> handler;
    return handler;
}

text::Currency amountOf(const dao::Value &value)
{
    if (value.isNull())
        throw text::CurrencyError("Uso no válido de Null");
    if (value.isText()) {
        // Read as the boxes show it: "1.234" in a peseta year is 1234.
        if (const std::optional<text::Currency> shown = readAmount(value.toString()))
            return *shown;
        return text::Currency::parse(value.toString());
    }
    if (value.isDouble())
        return text::Currency::fromDouble(value.toDouble());
    if (value.isInt() || value.isBool())
        return text::Currency::fromUnits(value.toLong());
    return value.toCurrency();
}

QString &shownNotice()
{
    static QString notice;
    return notice;
}

} // namespace

void Missatge_Barra(const QString &text)
{
    forms::StatusPanels &panels = forms::statusPanels();
    QString &notice = shownNotice();
    if (text.isEmpty() && !notice.isEmpty() && panels.text(forms::StatusPanels::Status) == notice)
        return;
    notice.clear();
    panels.setText(forms::StatusPanels::Status, text);
}

void noticeOnStatusBar(const QString &text)
{
    forms::statusPanels().setText(forms::StatusPanels::Status, text);
    shownNotice() = text;
}

void Activa_Menus(bool flag)
{
    if (activaMenusHandler())
        activaMenusHandler()(flag);
}

void installActivaMenus(std::function<void(bool)> handler)
{
    activaMenusHandler() = std::move(handler);
}

int Separador_Decimal(int &key)
{
    if ((key == 44 || key == 46) && key != app().ui.SeparadorDecimal)
        key = key == 44 ? 46 : 44;
    return key;
}

QString Format_Import(const text::Currency &value)
{
    return formatAmount(value, wholeUnits());
}

QString Format_Import(const dao::Value &value)
{
    return Format_Import(amountOf(value));
}

QString Format_Preu(const text::Currency &value)
{
    return value.formatPrice();
}

QString Format_Preu(const dao::Value &value)
{
    return Format_Preu(amountOf(value));
}

QString Color_Focus(const QString &state)
{
    return state == QLatin1String("focus") ? QStringLiteral("&HC0FFC0") : QStringLiteral("&HFFFFFF");
}

QString Neteja_Text_SQL(QString &text)
{
    return text;
}

bool Inverteix(int flag)
{
    return flag == 0;
}

bool Es_Import(const QString &text)
{
    if (text == QLatin1String("-"))
        return true;
    if (text.trimmed().isEmpty())
        return false;
    return text::Currency::tryParse(text).has_value();
}

qint32 Nomes_Digits(const QString &text)
{
    if (text.isEmpty())
        return 0;
    qint64 value = 0;
    bool any = false;
    for (QChar c : text) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            continue;
        any = true;
        value = value * 10 + (c.unicode() - '0');
        if (value > std::numeric_limits<qint32>::max())
            throw std::overflow_error("Desbordamiento");
    }
    return any ? static_cast<qint32>(value) : 1;
}

int Base_Idioma(const QString &Idioma)
{
    if (Idioma == QLatin1String("esp"))
        return 20000;
    if (Idioma == QLatin1String("cat"))
        return 10000;
    return 0;
}

void Tanca_Finestres()
{
    // A window that stays first (the caller, already closing, or one whose
    // QueryUnload said no) would stay first on every later pass: stop there
    // rather than ask it again.
    for (int pass = 0; pass < 25; ++pass) {
        const QList<forms::Form *> open = forms::loadedForms();
        if (open.isEmpty() || !open.first()->unloadForm(forms::vbFormCode))
            break;
    }
    forms::setBusyPointer(false);
}

void closeOtherWindows(const forms::Form *caller, const QStringList &kept)
{
    qsizetype i = 0;
    qsizetype n = forms::loadedForms().size();
    for (int rounds = 0; i != n && rounds < 25; ++rounds) {
        const QList<forms::Form *> open = forms::loadedForms();
        if (i >= open.size())
            break;
        forms::Form *f = open[i];
        // The program unloads them: the main window asks nothing.
        if (f == caller || kept.contains(f->objectName()) || !f->unloadForm(forms::vbFormCode))
            ++i;
        n = forms::loadedForms().size();
    }
}

} // namespace shell
