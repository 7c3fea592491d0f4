/*
 * Sets up the shared portfolio window for the receivables side.
 */
#include "treasury/FormCarteraCobrar.h"

namespace treasury {

FormCarteraCobrar::FormCarteraCobrar()
    : PortfolioWindow(Side::Receivables, "FormCarteraCobrar")
{
}

} // namespace treasury
