#pragma once

#include <memory>

class QTranslator;

namespace zl {

// Qt's own texts (titles and labels of file dialogs, the buttons of message
// boxes) in the interface's language, from the translations of Qt on the
// system. Needs a QCoreApplication; main thread only.
class QtTranslations {
public:
    QtTranslations();
    // Takes the translations out of the application again.
    ~QtTranslations();
    QtTranslations(const QtTranslations&) = delete;
    QtTranslations& operator=(const QtTranslations&) = delete;

    // Russian installs Qt's Russian texts; English needs none. Missing
    // translations leave Qt's English texts and are told on stderr.
    void Install(bool english);

private:
    std::unique_ptr<QTranslator> translator_;
};

} // namespace zl
