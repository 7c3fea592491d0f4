#include "purchases/purchase_log.h"

#include "platform/strings/strings.h"
#include "platform/text/currency.h"
#include "platform/text/date.h"

namespace purchases {

using shell::LogRow;
using strings::str;
using text::Currency;

namespace {

// A field's text as an amount; a text that reads as none counts as 0.
Currency amount(const QString &text)
{
    return Currency::tryParse(text).value_or(Currency());
}

QString amountStyle(const Currency &value)
{
    return value > Currency() ? QStringLiteral("IMPORT_VERD") : QStringLiteral("IMPORT_VERMELL");
}

LogRow desc(const QString &text)
{
    return {text, QStringLiteral("desc"), QString()};
}

LogRow blank()
{
    return {QString(), QStringLiteral("blank"), QString()};
}

QString dateShown(const QString &fecha)
{
    const std::optional<text::Date> d = text::Date::fromDisplay(fecha);
    return d ? d->toDisplay() : fecha;
}

} // namespace

std::vector<LogRow> purchaseSummaryRows(const ShownPurchase &e, int affected)
{
    std::vector<LogRow> rows;
    rows.push_back({str(e.modifying ? 651 : 649), QStringLiteral("START"), QString()});
    rows.push_back(desc(str(650) + dateShown(e.fecha)));
    rows.push_back(desc(e.proveidor));
    rows.push_back(desc(e.despesa));
    rows.push_back(desc(QStringLiteral("Descrip.: ") + e.descripcio + e.serie));
    if (e.intraCommunity)
        rows.push_back(desc(e.clasificacion));
    if (e.treasury && !e.paidFromPortfolio)
        rows.push_back(desc(e.bank.isEmpty() ? str(6676) : str(6677) + e.bank));
    for (const ShownPurchase::Slot &s : e.vatSlots) {
        const Currency base = amount(s.base);
        if (base == Currency())
            continue;
        const QString style = amountStyle(base);
        rows.push_back({s.base, style, QStringLiteral("BASE: ") + s.rateCaption + QLatin1Char(' ')});
        rows.push_back({s.vat, style, QStringLiteral("IVA: ") + s.rateCaption + QLatin1Char(' ')});
        rows.push_back(blank());
    }
    if (const Currency exempt = amount(e.exempta); !e.tickets && exempt != Currency()) {
        rows.push_back({e.exempta, amountStyle(exempt), QStringLiteral(" BASE IVA NO APLICABLE: ")});
        rows.push_back(blank());
    }
    if (const Currency retencio = amount(e.retencio); retencio != Currency()) {
        const QString style = amountStyle(retencio);
        rows.push_back({e.baseIRPF, style, QStringLiteral("BASE IRPF: ") + e.tipusIRPF + QStringLiteral("% ")});
        rows.push_back({e.retencio, style, str(653) + QStringLiteral(": ")});
        rows.push_back(blank());
    }
    rows.push_back({e.total, amountStyle(amount(e.total)), QStringLiteral("TOTAL: ")});
    rows.push_back(blank());
    const bool saved = affected == 1;
    if (saved)
        rows.push_back({QString(), QStringLiteral("modificar"), QString()});
    rows.push_back(blank());
    rows.push_back({QString(34, QChar(0x00B7)), saved ? QStringLiteral("resultadoSI") : QStringLiteral("resultadoNO"),
        str(saved ? 654 : 655)});
    rows.push_back({QString(), QStringLiteral("final"), QString()});
    rows.push_back(blank());
    return rows;
}

} // namespace purchases
