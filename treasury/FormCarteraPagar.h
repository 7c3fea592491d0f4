// The payments window: the payables of every year, paid out of a cash or bank account.
#pragma once

#include "treasury/portfolio_window.h"

namespace treasury {

class FormCarteraPagar : public PortfolioWindow {
    Q_OBJECT
public:
    FormCarteraPagar();
};

} // namespace treasury
