#pragma once
// Registers the render components by name, with the fields data files may set,
// so templates and scene files can use them. Call once at start-up (again is
// harmless).
namespace engine {
void RegisterWorldComponents();
}
