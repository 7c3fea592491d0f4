// The currency of each year the company never had whose rows an import of
// everything brought (a year carried in by a file, not made here), noted in
// cartera.mdb in the transaction that writes those rows: the rows and the
// currency their amounts are in arrive together, whatever kill comes, and a
// copy of cartera.mdb holds both. A year made here tells its own in its
// settings file and in the year list, which come first.
#pragma once

#include "platform/dao/database.h"

#include <QString>
#include <QStringView>

#include <filesystem>
#include <map>
#include <optional>

namespace store {

// (Ejercicio, the year; Moneda, its currency as the year list writes it: "Ptes.", "Euros".)
inline constexpr QStringView kCarriedCurrencyTable = u"monedas_traidas";

// Notes the year's currency in schema's cartera.mdb, in place of any noted
// before, making the table where missing.
void noteCarriedCurrency(dao::Database &db, const QString &schema, const QString &year, const QString &currency);
// The currency schema's cartera.mdb notes for the year; none where it notes none.
std::optional<QString> carriedCurrency(dao::Database &db, const QString &schema, const QString &year);
// Every year's noted, read on its own from the company's cartera.mdb as it
// stands; empty without the file or the table. Throws dao::Error.
std::map<QString, QString> carriedCurrencies(const std::filesystem::path &companyDir);

} // namespace store
