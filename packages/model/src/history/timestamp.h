#pragma once

#include <string>

namespace brisle::model {

// A UTC timestamp in the extended ISO 8601 form with milliseconds,
// "2024-05-01T09:30:00.250Z", for milliseconds since the Unix epoch.
std::string formatUtcTimestamp(double millisecondsSinceEpoch);

}  // namespace brisle::model
