/*
 * Maps behaviour names to factories in one table shared by the whole program, and builds a new
 * instance on request.
 */
#include "engine/anim/StateBehaviour.h"

#include <map>

namespace engine {

namespace {
// A function-local static is built on first use, so registering during static initialisation works
// whatever the file order.
std::map<std::string, StateBehaviourRegistry::Factory, std::less<>>& Factories() {
    static std::map<std::string, StateBehaviourRegistry::Factory, std::less<>> factories;
    return factories;
}
}  // namespace

void StateBehaviourRegistry::Register(std::string name, Factory factory) {
    // A repeated name replaces the earlier factory.
    Factories()[std::move(name)] = std::move(factory);
}

std::unique_ptr<StateBehaviour> StateBehaviourRegistry::Create(std::string_view name) {
    auto it = Factories().find(name);
    if (it == Factories().end() || !it->second) return nullptr;
    return it->second();
}

bool StateBehaviourRegistry::Has(std::string_view name) { return Factories().find(name) != Factories().end(); }

}  // namespace engine
