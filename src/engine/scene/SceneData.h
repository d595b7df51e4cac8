#pragma once
// Builds object trees from parsed JSON nodes (templates and scene files share
// the node format). Private to the scene library: keeps json out of the headers.
#include <nlohmann/json_fwd.hpp>
#include <string>

namespace engine {
class GameObject;
class Transform;

namespace detail {
// Builds one node (and its children) as a template tree below parent (nullptr =
// a template root); problems are logged naming
// source and the node's path, and a Placeholder marks the failing object.
GameObject* BuildTemplate(const nlohmann::json& node, Transform* parent, const std::string& source,
                      const std::string& path, int depth = 0);
}  // namespace detail
}  // namespace engine
