// The company's own record of its years, in cartera.mdb: every year its
// creation listed, until its deletion or let-go took it away. The year list
// (exercici.LST) says which years the company has; another program that
// rewrites it in place may be read in the middle, empty or cut short, and a
// list naming fewer years than the record is no answer (a year let go whose
// let-go was cut after it left the list aside).
//
// The record never names a year the list does not: a creation lists its
// year first and notes it after; a deletion takes it off the record in the
// commit that takes its rows, before it leaves the list; a let-go in the
// commit that takes its rows, its mark telling the year gone meanwhile.
#pragma once

#include "platform/dao/database.h"

#include <QString>
#include <QStringView>

#include <filesystem>
#include <optional>
#include <vector>

namespace store {

// (Ejercicio, the year; Moneda, its currency as the list writes it.)
inline constexpr QStringView kCompanyYearsTable = u"ejercicios_empresa";

struct RecordedYear {
    QString year, currency;
    friend bool operator==(const RecordedYear &, const RecordedYear &) = default;
};

// Whether schema's cartera.mdb keeps the record.
bool companyYearsKept(dao::Database &db, const QString &schema);
// The years the record names, earliest first; nullopt where it keeps none.
std::optional<std::vector<RecordedYear>> companyYears(dao::Database &db, const QString &schema);
// The same in the company's cartera.mdb as it stands, read on its own;
// nullopt without the file or the record. Throws dao::Error.
std::optional<std::vector<RecordedYear>> companyYears(const std::filesystem::path &companyDir);
// Whether the record names the year (false where it keeps none).
bool companyHasYear(dao::Database &db, const QString &schema, const QString &year);
// Starts the record with these years, where it keeps none.
void startCompanyYears(dao::Database &db, const QString &schema, const std::vector<RecordedYear> &years);
// A year listed: noted, where the record is kept.
void noteYearMade(dao::Database &db, const QString &schema, const RecordedYear &year);
// A year deleted or let go: no longer noted.
void noteYearGone(dao::Database &db, const QString &schema, const QString &year);

} // namespace store
