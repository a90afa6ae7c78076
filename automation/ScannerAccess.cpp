/*
 * Looks the scanner up afresh on each call; callers either test for null or let the exception end
 * their work.
 */
#include "automation/ScannerAccess.h"

#include "acquisition/ScannerModule.h"
#include "platform/Errors.h"

namespace zl {

TScanner* FindScanner() { return ScannerModule ? ScannerModule->Scanner : nullptr; }

TScanner& RequireScanner()
{
    if (TScanner* scanner = FindScanner())
        return *scanner;
    throw AbortError(0, "The instrument link does not exist");
}

} // namespace zl
