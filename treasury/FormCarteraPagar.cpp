/*
 * Sets up the shared portfolio window for the payables side.
 */
#include "treasury/FormCarteraPagar.h"

namespace treasury {

FormCarteraPagar::FormCarteraPagar()
    : PortfolioWindow(Side::Payables, "FormCarteraPagar")
{
}

} // namespace treasury
