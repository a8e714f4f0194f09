/*
 * One process-wide language, atomic so any thread may read it; English until SetMessageLanguage
 * runs.
 */
#include "common/Messages.h"

#include <atomic>

namespace qx {

namespace {
std::atomic<MessageLanguage> gLanguage{MessageLanguage::English};
}

void SetMessageLanguage(MessageLanguage language) { gLanguage.store(language); }

MessageLanguage CurrentMessageLanguage() { return gLanguage.load(); }

std::string_view Say(std::string_view english, std::string_view japanese)
{
    // Returns a view of an argument, so its text must outlive the result.
    return CurrentMessageLanguage() == MessageLanguage::Japanese ? japanese : english;
}

}  // namespace qx
