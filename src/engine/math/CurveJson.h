#pragma once
// Reading curves from an already parsed JSON value (data files that hold curves
// among other members). Pulls in the JSON header: include only where needed.
#include <optional>
#include <string>

#include "engine/math/Curve.h"
#include "engine/math/Json.h"

namespace engine {

std::optional<Curve> CurveFromJson(const Json& value, std::string* error = nullptr);

}  // namespace engine
