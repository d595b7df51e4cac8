#pragma once
// The built-in look of a terrain tile: colours by height and slope from the
// level's palette, with a little noise so large areas do not look flat.
#include "engine/render/Texture.h"
#include "flow/LevelData.h"

class LevelManager;

// A size x size texture for tile (row, column) of the level's grid.
engine::TexturePtr MakeTerrainTexture(const LevelManager& level, const TerrainPalette& palette, int row, int column,
                                      int size = 256);
