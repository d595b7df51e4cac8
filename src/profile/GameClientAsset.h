#pragma once
// Per-item records of the profile: one per mission, fighter and missile.
// Each has a short text form ("L3", "A50,U1") and reads back missing
// properties from the default profile's record at the same index.
#include <string>
#include <vector>

class GameClientAsset {
public:
    virtual ~GameClientAsset() = default;
    virtual bool IsOwned() const = 0;
    virtual std::string Serialize() const = 0;
    // Throws std::invalid_argument when a property's value is not an integer.
    virtual void DeSerialize(const std::string& strSerial, const GameClientAsset& defaultAsset) = 0;

    static std::string StrFindProperty(const std::string& name, const std::string& def,
                                       const std::vector<std::string>& props);
    static int IntFindProperty(const std::string& name, int def, const std::vector<std::string>& props);
    static float FloatFindProperty(const std::string& name, float def, const std::vector<std::string>& props);
    static bool BoolFindProperty(const std::string& name, bool def, const std::vector<std::string>& props);
};

class ClientMission : public GameClientAsset {
public:
    int Level = 0;  // 1 = completed or opened
    bool IsOwned() const override { return Level != 0; }
    std::string Serialize() const override;
    void DeSerialize(const std::string& strSerial, const GameClientAsset& defaultAsset) override;
};

class ClientFighter : public GameClientAsset {
public:
    int Level = 0;  // 0 = not owned, 1 = bought, each upgrade adds 1
    bool IsOwned() const override { return Level != 0; }
    std::string Serialize() const override;
    void DeSerialize(const std::string& strSerial, const GameClientAsset& defaultAsset) override;
};

class ClientMissile : public GameClientAsset {
public:
    int Ammo = 0;
    int Unlocked = 0;
    bool IsOwned() const override { return Unlocked != 0 || Ammo != 0; }
    std::string Serialize() const override;
    void DeSerialize(const std::string& strSerial, const GameClientAsset& defaultAsset) override;
};
