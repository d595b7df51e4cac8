/*
 * Stores at most one value per property id in an ordered map, with a variant that remembers the
 * type last set. Setters overwrite what was there, getters ask for one exact type, and Values
 * exposes the whole map for reading in rising id order.
 */
#pragma once
// Named shader values: floats, colours, vectors, matrices and textures, keyed
// by property id. Materials hold one; the render world holds the global one.
#include <map>
#include <optional>
#include <string_view>
#include <variant>

#include "engine/base/MathTypes.h"
#include "engine/render/Texture.h"

namespace engine {

using PropertyValue = std::variant<float, Color, Vec4, Mat4, TexturePtr>;

class PropertyBlock {
public:
    // A set replaces both value and type: SetFloat(7, 2.f) followed by SetColor(7, c) leaves only
    // the colour, and GetFloat(7) then returns 0.
    void SetFloat(int id, float v) { values_[id] = v; }
    void SetColor(int id, const Color& v) { values_[id] = v; }
    void SetVector(int id, const Vec4& v) { values_[id] = v; }
    void SetMatrix(int id, const Mat4& v) { values_[id] = v; }
    void SetTexture(int id, TexturePtr v) { values_[id] = std::move(v); }
    void SetFloat(std::string_view name, float v);
    void SetColor(std::string_view name, const Color& v);
    void SetVector(std::string_view name, const Vec4& v);
    void SetMatrix(std::string_view name, const Mat4& v);
    void SetTexture(std::string_view name, TexturePtr v);

    // Defaults when absent: 0, white, zero vector, identity, null.
    float GetFloat(int id) const;
    Color GetColor(int id) const;
    Vec4 GetVector(int id) const;
    Mat4 GetMatrix(int id) const;
    TexturePtr GetTexture(int id) const;
    float GetFloat(std::string_view name) const;
    Color GetColor(std::string_view name) const;
    Vec4 GetVector(std::string_view name) const;
    TexturePtr GetTexture(std::string_view name) const;

    bool Has(int id) const { return values_.count(id) != 0; }
    bool Has(std::string_view name) const;
    void Remove(int id) { values_.erase(id); }
    void Clear() { values_.clear(); }
    // Refers to the live map, so later sets and removals show through it.
    const std::map<int, PropertyValue>& Values() const { return values_; }

private:
    template <class T>
    std::optional<T> Get(int id) const {
        auto it = values_.find(id);
        if (it == values_.end()) return std::nullopt;
        // The type must match exactly, with no conversion even between Color and Vec4: a value
        // stored by SetVector is not found by GetColor.
        if (const T* v = std::get_if<T>(&it->second)) return *v;
        return std::nullopt;
    }
    std::map<int, PropertyValue> values_;
};

}  // namespace engine
