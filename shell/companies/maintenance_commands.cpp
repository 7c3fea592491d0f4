#include "shell/companies/maintenance_commands.h"

#include "shell/common/state.h"
#include "shell/companies/repair.h"

#include "platform/forms/busy.h"
#include "platform/forms/form.h"
#include "platform/forms/msgbox.h"

#include <QPointer>

namespace shell {

namespace {

// The main window refuses input while a run works on the files.
class MainWindowLock {
public:
    MainWindowLock()
    {
        for (forms::Form *f : forms::loadedForms())
            if (f->objectName() == QLatin1String("FormMDI"))
                m_main = f;
        if (m_main)
            m_main->setEnabled(false);
    }
    ~MainWindowLock()
    {
        if (m_main)
            m_main->setEnabled(true);
    }
    MainWindowLock(const MainWindowLock &) = delete;
    MainWindowLock &operator=(const MainWindowLock &) = delete;

private:
    QPointer<forms::Form> m_main;
};
// One run with the main window locked and the busy pointer, then the default pointer back.
template <class Run> MaintenanceRun lockedRun(Run run)
{
    MaintenanceRun done;
    {
        MainWindowLock lock;
        forms::BusyPointer busy;
        done = run();
    }
    forms::setBusyPointer(false);
    return done;
}

} // namespace

void Repara_Bases()
{
    const OpenCompany &company = app().company;
    if (company.DirExercici.empty())
        return; // no company open: no folder to look in
    const MaintenanceRun run = lockedRun([&company] { return repairFiles(company.DirExercici, company.companyDir()); });
    const MaintenanceMessage told = repairMessage(run);
    forms::MsgBox(told.text, told.critical ? forms::vbCritical : forms::vbOKOnly);
}

void Compacta_Bases()
{
    const OpenCompany &company = app().company;
    if (company.DirExercici.empty())
        return;
    const MaintenanceRun run
        = lockedRun([&company] { return compactFiles(company.DirExercici, company.companyDir()); });
    const MaintenanceMessage told = compactionMessage(run);
    forms::MsgBox(told.text, told.critical ? forms::vbCritical : forms::vbOKOnly);
}

} // namespace shell
