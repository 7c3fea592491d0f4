#include "store/store_context.h"

namespace store {

YearContext YearContext::forYear(const std::filesystem::path &yearDir)
{
    YearContext ctx;
    ctx.yearDir = yearDir;
    std::filesystem::path year = yearDir.lexically_normal();
    if (!year.has_filename()) // "…/2008/": drop the empty last part
        year = year.parent_path();
    ctx.companyDir = year.parent_path();
    return ctx;
}

} // namespace store
