// The windows of a company's fiscal years, made known to the rest of the
// program: the fiscal-year window "FormMenu" and the month-lock window "blockmes".
#pragma once

namespace shell {

void registerYearWindows();

} // namespace shell
