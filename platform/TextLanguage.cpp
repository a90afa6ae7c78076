#include "platform/TextLanguage.h"

#include <atomic>

namespace zl {

namespace {
// A failure may be built on any thread.
std::atomic<EnglishTextsQuery> englishTexts{nullptr};
} // namespace

void SetPlatformTextLanguage(EnglishTextsQuery query) { englishTexts.store(query); }

bool PlatformTextsEnglish()
{
    const EnglishTextsQuery query = englishTexts.load();
    return !query || query();
}

} // namespace zl
