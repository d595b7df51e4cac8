#pragma once
// Stored preferences and the persistent-data folder.
namespace engine {

class IStorage {
public:
    virtual ~IStorage() = default;
};

}  // namespace engine
