#pragma once
// The trigger pass: volumes (sphere, box, capsule) with an owner, an enabled
// flag and a world pose the caller sets before each Step(). Step() finds every
// overlapping pair and reports only the pairs that began to overlap since the
// previous Step() (enter events; no stay, no exit). A disabled or removed volume
// leaves its pairs, so re-enabling it inside another volume enters again.
//
// Pairs of two volumes with the same non-zero owner are never tested (several
// volumes of one object do not trigger each other). Broadphase: a uniform grid
// hashed by cell, its cell size three times the median volume size of the step, so the
// pass is linear in the volumes plus the candidate pairs; a volume that would
// cover too many cells is tested against all others instead. Volumes with
// non-finite poses are left out of the pass.
#include <cstdint>
#include <vector>

#include "engine/physics/TriggerShape.h"

namespace engine {

// 0 is never a valid id. Ids of removed volumes are not reused for a long time
// (a generation count per slot), so a stale id is simply ignored.
using VolumeId = uint32_t;

struct TriggerEnter {
    VolumeId a = 0, b = 0;  // a < b
    uint64_t ownerA = 0, ownerB = 0;
};

class TriggerWorld {
public:
    VolumeId Add(const TriggerShape& shape, uint64_t owner, bool enabled = true);
    // False for an unknown or already removed id.
    bool Remove(VolumeId id);
    bool Contains(VolumeId id) const;

    bool SetEnabled(VolumeId id, bool enabled);
    bool IsEnabled(VolumeId id) const;
    bool SetShape(VolumeId id, const TriggerShape& shape);
    bool SetPose(VolumeId id, Vec3 position, Quat rotation, Vec3 scale = Vec3(1.f));
    // 0 for an unknown id.
    uint64_t Owner(VolumeId id) const;
    std::size_t Count() const { return volumes_.size(); }

    // Runs the pass; the events stay valid until the next Step(). Sorted by (a, b).
    const std::vector<TriggerEnter>& Step();
    // Whether the pair overlapped at the last Step().
    bool WereOverlapping(VolumeId a, VolumeId b) const;
    // Candidate pairs that reached the exact test at the last Step() (for tuning).
    std::size_t LastCandidateCount() const { return lastCandidates_; }
    // Volumes too big for the grid at the last Step().
    std::size_t LastOversizeCount() const { return large_.size(); }

private:
    struct Volume {
        VolumeId id;
        uint64_t owner;
        bool enabled;
        TriggerShape shape;
        Vec3 position{0.f};
        Quat rotation{1.f, 0.f, 0.f, 0.f};
        Vec3 scale{1.f};
    };
    struct Slot {
        uint32_t dense = 0;
        uint32_t generation = 0;
        bool alive = false;
    };
    struct CellEntry {
        uint32_t volume;
        int32_t next;  // next entry of the same cell, -1 at the end
    };

    Volume* Find(VolumeId id);
    const Volume* Find(VolumeId id) const;
    static uint64_t PairKey(VolumeId a, VolumeId b);
    void PlaceEnabled();
    void FillGrid();
    void TestPair(uint32_t i, uint32_t j);
    void CollectGridPairs();
    void CollectLargePairs();
    void EmitEnters();

    std::vector<Volume> volumes_;
    std::vector<Slot> slots_;
    std::vector<uint32_t> freeSlots_;
    std::vector<uint64_t> overlapping_;  // sorted pair keys of the last Step()
    std::vector<uint64_t> current_;
    std::vector<TriggerEnter> events_;
    std::vector<WorldShape> shapes_;
    std::vector<Aabb> bounds_;
    std::vector<float> extents_;      // scratch for the cell size
    std::vector<uint8_t> active_;     // per dense index: enabled and finite this step
    std::vector<uint32_t> large_;     // too big for the grid
    std::vector<uint8_t> isLarge_;
    struct CellRange {
        int32_t lo[3], hi[3];
    };
    std::vector<CellRange> cellRanges_;
    std::vector<CellEntry> cellEntries_;
    std::vector<uint64_t> cellKeys_;  // open addressing; kEmptyCell marks a free slot
    std::vector<int32_t> cellHeads_;
    std::vector<uint32_t> cellCounts_;
    std::vector<uint32_t> usedSlots_;  // slots filled this step, in fill order
    float cellSize_ = 1.f;
    std::size_t lastCandidates_ = 0;
};

}  // namespace engine
