#include "shell/common/billing_documents.h"

namespace shell {

namespace {

std::optional<DocumentRoutines> &registered()
{
    static std::optional<DocumentRoutines> routines;
    return routines;
}

} // namespace

void registerDocumentRoutines(DocumentRoutines routines)
{
    registered() = std::move(routines);
}

const DocumentRoutines *documentRoutines()
{
    return registered() ? &*registered() : nullptr;
}

void clearDocumentRoutines()
{
    registered().reset();
}

} // namespace shell
