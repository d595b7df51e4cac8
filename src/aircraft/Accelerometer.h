#pragma once
// Tilt control. The device vector is in units of g and in the screen's axes
// (x right, y up the landscape screen); a device lying face up reads (0, 0, -1).
// Calibration takes the held attitude as flat.
#include <vector>

#include "aircraft/AbstractInput.h"

class Accelerometer : public AbstractInput {
public:
    engine::Vec3 SmoothData{0.f};

    static int idx;
    static int AvgCnt;
    static std::vector<engine::Vec3> RawData;
    static engine::Mat4 calibrationMatrix;
    static engine::Vec3 wantedDeadZone;
    static float CalibrateInterval;
    // Unscaled time of the earliest next calibration: calibration follows the
    // device while the game is paused.
    static double CalibrateTime;

    void OnCreate() override;
    void Update() override;

    // At most once per CalibrateInterval.
    static void Calibrate();
    // The rotation calibration undoes for a held vector: identity for a zero
    // vector, a fixed half turn for a vector opposite to (0, 0, -1).
    static engine::Quat NeutralRotation(const engine::Vec3& held);
    static void ResetStatics();
    static engine::Vec3 DeviceAcceleration();
};
