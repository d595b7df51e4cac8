/*
 * Turns property names into ids and supplies the values read back when nothing fits. The name
 * overloads look the id up through Shader::PropertyToID and forward to the id overloads, so a
 * value set by name can be read by id and the other way round. The id getters rest on the private
 * Get template.
 */
#include "engine/render/PropertyBlock.h"

#include "engine/render/Shader.h"

namespace engine {

void PropertyBlock::SetFloat(std::string_view n, float v) { SetFloat(Shader::PropertyToID(n), v); }
void PropertyBlock::SetColor(std::string_view n, const Color& v) { SetColor(Shader::PropertyToID(n), v); }
void PropertyBlock::SetVector(std::string_view n, const Vec4& v) { SetVector(Shader::PropertyToID(n), v); }
void PropertyBlock::SetMatrix(std::string_view n, const Mat4& v) { SetMatrix(Shader::PropertyToID(n), v); }
void PropertyBlock::SetTexture(std::string_view n, TexturePtr v) { SetTexture(Shader::PropertyToID(n), std::move(v)); }

// Get yields nothing both for an id that is absent and for one that holds another type, so a
// default read here or in the id getters below does not prove absence.
float PropertyBlock::GetFloat(int id) const { return Get<float>(id).value_or(0.f); }
Color PropertyBlock::GetColor(int id) const { return Get<Color>(id).value_or(Color()); }
Vec4 PropertyBlock::GetVector(int id) const { return Get<Vec4>(id).value_or(Vec4(0.f)); }
Mat4 PropertyBlock::GetMatrix(int id) const { return Get<Mat4>(id).value_or(Mat4(1.f)); }
TexturePtr PropertyBlock::GetTexture(int id) const { return Get<TexturePtr>(id).value_or(nullptr); }
float PropertyBlock::GetFloat(std::string_view n) const { return GetFloat(Shader::PropertyToID(n)); }
Color PropertyBlock::GetColor(std::string_view n) const { return GetColor(Shader::PropertyToID(n)); }
Vec4 PropertyBlock::GetVector(std::string_view n) const { return GetVector(Shader::PropertyToID(n)); }
TexturePtr PropertyBlock::GetTexture(std::string_view n) const { return GetTexture(Shader::PropertyToID(n)); }
bool PropertyBlock::Has(std::string_view n) const { return Has(Shader::PropertyToID(n)); }

}  // namespace engine
