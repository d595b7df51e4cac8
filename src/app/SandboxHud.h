#pragma once
// The fighting HUD over the sandbox's flight, and its member of the run report.
void OpenSandboxHud();
