#pragma once
// An animator controller: the state machine as data, shared by every animator
// that uses it. Loaded from JSON under data/anim/ (format in data/anim/README.md).
// A file that cannot be read or is wrong gives an empty controller (no states)
// and one error line naming the file and the fault.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/anim/TransformClip.h"

namespace engine {

enum class AnimParamType { Trigger, Bool, Float, Int };

struct AnimParameter {
    std::string name;
    AnimParamType type = AnimParamType::Trigger;
    float defaultValue = 0;  // bool: 0 or 1; int: a whole number
};

enum class ConditionMode { If /* trigger set or bool true */, IfNot, Equals, NotEquals, Greater, Less };

struct AnimCondition {
    int parameter = -1;  // index into the controller's parameters
    ConditionMode mode = ConditionMode::If;
    float threshold = 0;
};

struct AnimTransition {
    int target = -1;  // state index
    std::vector<AnimCondition> conditions;
    bool hasExitTime = false;
    float exitTime = 0;        // in lengths of the state: 0.9 = 90 % played
    bool canTransitionToSelf = false;  // any-state transitions only
};

struct AnimState {
    std::string name;
    std::string tag;
    float speed = 1.f;
    int speedParameter = -1;   // float parameter multiplying the speed, or -1
    int clip = -1;             // index into clips, or -1
    float length = 1.f;        // the clip's length when there is a clip
    std::vector<std::string> behaviours;
    std::vector<AnimTransition> transitions;
};

class AnimatorController {
public:
    std::string source;  // file name or label, for log lines
    std::vector<AnimParameter> parameters;
    std::vector<TransformClip> clips;
    std::vector<AnimState> states;
    std::vector<AnimTransition> anyState;
    int defaultState = -1;

    bool Empty() const { return states.empty(); }
    int FindParameter(std::string_view name) const;
    int FindState(std::string_view name) const;

    // Never null. `sourceName` names the data in log lines.
    static std::shared_ptr<const AnimatorController> Parse(std::string_view jsonText, std::string_view sourceName);
    // `relativePath` below the asset root, e.g. "anim/far_camera.json".
    static std::shared_ptr<const AnimatorController> Load(std::string_view relativePath);
    static std::shared_ptr<const AnimatorController> MakeEmpty(std::string_view sourceName);
};

using ControllerPtr = std::shared_ptr<const AnimatorController>;

}  // namespace engine
