#pragma once
// The physics step's trigger pass over every active TriggerCollider (for the
// app loop's triggerPass; a light header without the shapes).
namespace engine {
void RunTriggerPass();
}
