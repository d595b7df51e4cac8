#pragma once
// The shape of one fighter (a row of data/models/fighters.json) and the
// low-poly parts built from it, in model space (nose +z, up +y, right +x).
#include <string>
#include <vector>

#include "engine/render/Mesh.h"

struct FighterShape {
    int row = 0;
    std::string name = "Default";
    std::string wing = "swept";  // straight, swept, trapezoid, delta, cranked, diamond, swing
    std::string tail = "single"; // single, twin
    bool canards = false;
    int engines = 1;
    float length = 14.f, radius = 0.85f, span = 10.f, rootChord = 4.f, tipChord = 1.5f, sweep = 35.f;
    engine::Color paint{0.6f, 0.63f, 0.68f, 1.f};
    engine::Color accent{0.25f, 0.28f, 0.32f, 1.f};
    // tuning copied to the Fighter
    float PitchSpeed = 1.4f, RotSpeed = 0.011f, PitchExaggeration = 1.f, RollExaggeration = 20.f;
    float Acceleration = 3.f, BrakeAcc = 20.f, MaxElevatorAngle = 14.f, MaxFlapsAngle = 8.f, SmokeAlpha = 0.5f;
    float AftMin = 0.3f, AftMltply = 2.f, AfterBurnerScale = 1.f;
};

// A moving part: its mesh in model space and the point it turns about.
struct JetSurface {
    engine::Vec3 pivot{0.f};
    engine::Mesh mesh;
};

struct JetParts {
    engine::Mesh body;    // fuselage, fixed wings, fins, canards, nozzle metal
    engine::Mesh canopy;
    std::vector<JetSurface> elevators, flapsL, flapsR;
    bool swing = false;
    JetSurface wingL, wingR;  // swing-wing panels in their middle sweep
    std::vector<engine::Vec3> nozzles;
    float nozzleRadius = 0.5f;
    engine::Vec3 tipL{0.f}, tipR{0.f}, finTop{0.f};
    engine::Vec3 turret{0.f};
    std::vector<engine::Vec3> prim, sec;
};

// sides: around the fuselage (8 for the player model, fewer for far LODs).
JetParts BuildJet(const FighterShape& s, int sides = 8);
