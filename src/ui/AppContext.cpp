/*
 * Keeps the program folder; everything else comes from derived contexts.
 */
#include "ui/AppContext.h"

AppContext::AppContext(QString programFolder)
    : programFolder_(std::move(programFolder))
{
}

AppContext::~AppContext() = default;
