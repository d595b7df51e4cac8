/*
 * Steers by tilting the device. Calibrate stores a rotation that brings the current attitude to
 * flat; Update applies it to each new reading, averages the last few in a ring buffer and passes
 * the x and y of the mean through the base class's dead zone and smoothing. The buffer, its index
 * and the calibration are static, so all instances share them.
 */
#include "aircraft/Accelerometer.h"

#include "engine/app/Services.h"
#include "engine/platform/Input.h"
#include "engine/scene/MathUtil.h"
#include "engine/scene/Time.h"

using engine::QuatUtil;
using engine::VecUtil;

int Accelerometer::idx = 0;
int Accelerometer::AvgCnt = 5;
std::vector<engine::Vec3> Accelerometer::RawData;
engine::Mat4 Accelerometer::calibrationMatrix{1.f};
engine::Vec3 Accelerometer::wantedDeadZone{0.f};
float Accelerometer::CalibrateInterval = 0.5f;
double Accelerometer::CalibrateTime = 0;

namespace {
const engine::Vec3 kFlat{0, 0, -1};
}

engine::Vec3 Accelerometer::DeviceAcceleration() {
    const engine::IInput* in = engine::Kernel().input;
    return in ? in->Acceleration() : kFlat;
}

void Accelerometer::ResetStatics() {
    idx = 0;
    RawData.assign(static_cast<std::size_t>(AvgCnt > 0 ? AvgCnt : 1), kFlat);
    calibrationMatrix = engine::Mat4(1.f);
    wantedDeadZone = engine::Vec3(0.f);
    CalibrateTime = 0;
}

void Accelerometer::OnCreate() {
    if (AvgCnt <= 0) AvgCnt = 1;
    RawData.assign(static_cast<std::size_t>(AvgCnt), kFlat);
}

engine::Quat Accelerometer::NeutralRotation(const engine::Vec3& held) {
    if (VecUtil::SqrMagnitude(held) < 1e-12f) return QuatUtil::Identity();
    const engine::Vec3 n = VecUtil::Normalize(held);
    // Opposite vectors leave the turning axis undefined, so one is fixed here.
    if (glm::dot(n, kFlat) < -0.9999f) return QuatUtil::AngleAxis(180.f, VecUtil::Right);
    return QuatUtil::FromToRotation(kFlat, n);
}

void Accelerometer::Calibrate() {
    const double now = engine::Time::UnscaledTime();
    if (now < CalibrateTime) return;
    CalibrateTime = now + CalibrateInterval;
    const engine::Vec3 a0 = DeviceAcceleration();
    wantedDeadZone = a0;
    // The inverse takes the held vector to flat: (0, -0.6, -0.8) becomes (0, 0, -1), whose x and y
    // are zero.
    calibrationMatrix = glm::mat4_cast(QuatUtil::Inverse(NeutralRotation(a0)));
    if (RawData.size() != static_cast<std::size_t>(AvgCnt > 0 ? AvgCnt : 1))
        RawData.assign(static_cast<std::size_t>(AvgCnt > 0 ? AvgCnt : 1), kFlat);
    // Filling the whole ring with the calibrated reading keeps samples from the old calibration
    // out of the average.
    const engine::Vec3 c = engine::MatUtil::MultiplyVector(calibrationMatrix, a0);
    for (auto& v : RawData) v = c;
}

void Accelerometer::Update() {
    if (RawData.empty()) RawData.assign(1, kFlat);
    const int n = static_cast<int>(RawData.size());
    // The oldest sample is overwritten; with 5 slots a sudden tilt takes 5 updates to show in
    // full.
    idx = (idx + 1) % n;
    RawData[static_cast<std::size_t>(idx)] =
        engine::MatUtil::MultiplyVector(calibrationMatrix, DeviceAcceleration());
    engine::Vec3 sum(0.f);
    for (const auto& v : RawData) sum += v;
    SmoothData = sum / static_cast<float>(n);
    RawAxis.x = SmoothData.x * Sensitivity;
    RawAxis.y = SmoothData.y * Sensitivity;
    DoClampAndDeadZone();
    DoSmoothing(engine::Time::Delta());
}
