#pragma once

#include <nlohmann/json_fwd.hpp>

// The JSON types by name only, for headers that merely pass them around; code that reads or
// writes JSON includes core/json.h.
namespace mirelo {

using Json = nlohmann::json;
using OrderedJson = nlohmann::ordered_json;

} // namespace mirelo
