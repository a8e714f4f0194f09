#pragma once
// The language of the messages the cores build for people (refused files, failed saves).
// The two windowed programs speak Japanese like the rest of their interface; the
// command-line tools and the tests keep English. Set once at the start of main.

#include <string_view>

namespace qx {

enum class MessageLanguage { English, Japanese };

void SetMessageLanguage(MessageLanguage language);
MessageLanguage CurrentMessageLanguage();

// english or japanese, as the current language says.
std::string_view Say(std::string_view english, std::string_view japanese);

}  // namespace qx
