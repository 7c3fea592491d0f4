/*
 * Works out a year's name and its company folder from the text of the year folder's path.
 */
#include "store/store_context.h"

#include "platform/text/paths.h"

namespace store {

namespace {

// "…/2008/" without its empty last part.
std::filesystem::path withoutSlash(const std::filesystem::path &yearDir)
{
    std::filesystem::path year = yearDir.lexically_normal();
    // Otherwise parent_path of "x/2008/" would give "x/2008", the year folder itself.
    if (!year.has_filename())
        year = year.parent_path();
    return year;
}

} // namespace

YearContext YearContext::forYear(const std::filesystem::path &yearDir)
{
    // Module switches stay off and str stays empty here.
    YearContext ctx;
    ctx.yearDir = yearDir;
    ctx.companyDir = withoutSlash(yearDir).parent_path();
    return ctx;
}

QString YearContext::year() const
{
    return text::pathText(withoutSlash(yearDir).filename());
}

} // namespace store
