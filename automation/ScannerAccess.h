#pragma once

namespace zl {

class TScanner;

// The application's scanner, or null before the scanner module exists.
TScanner* FindScanner();
// The scanner; error 0 when there is none.
TScanner& RequireScanner();

} // namespace zl
