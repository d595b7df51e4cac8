#pragma once
// The views of the player's main camera. PlayerPref resolves to the stored choice.
enum class CameraView { ThirdPerson = 1, Cockpit = 2, PlayerPref = 10, FarCamera = 11, FreeInspector = 12 };
