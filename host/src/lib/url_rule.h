#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace brisle::host {

inline constexpr size_t MAX_EXTERNAL_URL_BYTES = 4096;

// Decides whether a link may be handed to the desktop's opener: only web and
// mail links, of bounded length, without characters that could be read as a
// second argument, a quote or an escape by the programs further down the line.
// Returns the refusal message, or nullopt when the URL may be opened as sent.
std::optional<std::string> checkExternalUrl(std::string_view url);

}  // namespace brisle::host
