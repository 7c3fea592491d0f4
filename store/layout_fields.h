// Shorthands for writing the layouts: one call a field, with the types,
// sizes, empty-text rules and defaults the tables use.
#pragma once

#include "store/table_layouts.h"

#include <initializer_list>

namespace store::fields {

using dao::FieldDef;
using dao::FieldType;

inline QString name(const char *n)
{
    return QString::fromLatin1(n);
}

// The table's key, numbered by the engine.
inline FieldDef key(const char *n)
{
    return {name(n), FieldType::Long, 0, true};
}
inline FieldDef lng(const char *n)
{
    return {name(n), FieldType::Long};
}
inline FieldDef lng0(const char *n)
{
    return {name(n), FieldType::Long, 0, false, false, dao::Value(0)};
}
inline FieldDef int0(const char *n)
{
    return {name(n), FieldType::Integer, 0, false, false, dao::Value(0)};
}
inline FieldDef dbl0(const char *n)
{
    return {name(n), FieldType::Double, 0, false, false, dao::Value(0.0)};
}
inline FieldDef cur0(const char *n)
{
    return {name(n), FieldType::Currency, 0, false, false, dao::Value(text::Currency())};
}
// An amount that may be missing: Null says nothing was written.
inline FieldDef cur(const char *n)
{
    return {name(n), FieldType::Currency};
}
inline FieldDef boolean(const char *n, bool dflt)
{
    return {name(n), FieldType::Boolean, 0, false, false, dao::Value(dflt)};
}
inline FieldDef date(const char *n)
{
    return {name(n), FieldType::Date};
}
// Text n: zeroLength says whether "" is accepted; dflt is the text a new row takes.
inline FieldDef text(const char *n, int size, bool zeroLength, const char *dflt = nullptr)
{
    return {name(n), FieldType::Text, size, false, zeroLength, dflt ? dao::Value(name(dflt)) : dao::Value()};
}
inline FieldDef memo(const char *n, bool zeroLength)
{
    return {name(n), FieldType::Memo, 0, false, zeroLength};
}

// Indexes named as their one field.
inline std::vector<dao::IndexDef> indexes(std::initializer_list<const char *> names)
{
    std::vector<dao::IndexDef> out;
    for (const char *n : names)
        out.push_back({name(n), name(n)});
    return out;
}

} // namespace store::fields
