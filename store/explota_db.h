// explota.mdb of the year folder: the profit-and-loss statement's working
// database, its tables made again before every statement. The row of results
// (RESULTATS) is one row: each month's result, the year's and the running sum.
#pragma once

#include "platform/dao/database.h"
#include "platform/text/paths.h"

namespace store {

// The file of the year folder, its name matched without regard to case: only
// explota.mdb itself, whatever other explota.* lie beside it.
inline std::filesystem::path explotaFile(const std::filesystem::path &yearDir)
{
    return text::resolvePath(yearDir / "explota.mdb");
}

inline QString monthField(int month)
{
    return QStringLiteral("%1").arg(month, 2, 10, QLatin1Char('0'));
} // "01".."12"
inline QString runningField(int month)
{
    return QStringLiteral("AC") + monthField(month);
} // "AC01".."AC12"

// The statement's rows: one per income or expense account, its twelve months and total.
inline dao::TableDef explotaTable()
{
    using dao::FieldType;
    const dao::Value zero(text::Currency {});
    dao::TableDef def {QStringLiteral("explota"),
        {{QStringLiteral("Ordre"), FieldType::Long, 0, true, false, {}},
            {QStringLiteral("Grup"), FieldType::Long, 0, false, false, dao::Value(0)},
            {QStringLiteral("NomGrup"), FieldType::Text, 50, false, true, {}},
            {QStringLiteral("Compte"), FieldType::Long, 0, false, false, dao::Value(0)},
            {QStringLiteral("NomCompte"), FieldType::Text, 50, false, true, {}},
            {QStringLiteral("Tipus"), FieldType::Text, 50, false, true, {}}},
        {{QStringLiteral("Ordre"), QStringLiteral("Ordre")}}};
    for (int m = 1; m <= 12; ++m)
        def.fields.push_back({monthField(m), FieldType::Currency, 0, false, false, zero});
    def.fields.push_back({QStringLiteral("TOTAL"), FieldType::Currency, 0, false, false, zero});
    return def;
}

// The run's copy of the income and expense accounts. Compte holds the source
// account's number, written by the copy, so it is a plain Long: the accounts
// of two groups share numbers.
inline dao::TableDef comptesTable()
{
    using dao::FieldType;
    return {QStringLiteral("COMPTES"),
        {{QStringLiteral("Grup"), FieldType::Long, 0, false, false, {}},
            {QStringLiteral("NomGrup"), FieldType::Text, 40, false, false, dao::Value(QStringLiteral("Tributos"))},
            {QStringLiteral("Compte"), FieldType::Long, 0, false, false, {}},
            {QStringLiteral("NomCompte"), FieldType::Text, 40, false, true, {}},
            {QStringLiteral("Tipus"), FieldType::Text, 40, false, true, {}},
            {QStringLiteral("situacio"), FieldType::Text, 1, false, true, {}},
            {QStringLiteral("VoD"), FieldType::Text, 1, false, true, {}}},
        {{QStringLiteral("NomCompte"), QStringLiteral("NomCompte")}}};
}

// The two great groups: income ("0") and expenses ("1").
inline dao::TableDef gransGrupsTable()
{
    using dao::FieldType;
    return {QStringLiteral("GransGrups"),
        {{QStringLiteral("Ordre"), FieldType::Long, 0, true, false, {}},
            {QStringLiteral("NomGrup"), FieldType::Text, 40, false, false, {}},
            {QStringLiteral("VoD"), FieldType::Text, 1, false, false, {}}},
        {{QStringLiteral("VoD"), QStringLiteral("VoD")}}};
}

inline dao::TableDef resultatsTable()
{
    using dao::FieldType;
    const dao::Value zero(text::Currency {});
    dao::TableDef def {QStringLiteral("RESULTATS"), {{QStringLiteral("Ordre"), FieldType::Long, 0, true, false, {}}},
        {{QStringLiteral("Ordre"), QStringLiteral("Ordre")}}};
    for (int m = 1; m <= 12; ++m)
        def.fields.push_back({monthField(m), FieldType::Currency, 0, false, false, zero});
    def.fields.push_back({QStringLiteral("TOTAL"), FieldType::Currency, 0, false, false, zero});
    for (int m = 1; m <= 12; ++m)
        def.fields.push_back({runningField(m), FieldType::Currency, 0, false, false, zero});
    return def;
}

} // namespace store
