/*
 * Stores trigger volumes and reports the pairs that began to overlap since the previous step.
 * Volumes lie packed in one array, and a slot table leads from the ids given out to their current
 * place. Step places the enabled volumes, sorts their bounds into a hashed grid, tests the pairs
 * that share a cell and compares the resulting sorted pair keys with those of the last step.
 * Shapes and poses must be set before Step to count in it.
 */
#include "engine/physics/TriggerWorld.h"

#include <algorithm>
#include <cmath>

#include "engine/physics/Overlap.h"

namespace engine {

namespace {
// An id holds the slot index plus one in its low 20 bits and the slot's generation in the upper
// 12, so 0 is never a valid id. Slot 4 with generation 3 gives (3 << 20) | 5 = 3145733.
constexpr uint32_t kIndexBits = 20;
constexpr uint32_t kIndexMask = (1u << kIndexBits) - 1;
constexpr uint32_t kGenerationMask = (1u << (32 - kIndexBits)) - 1;

bool AabbOverlap(const Aabb& a, const Aabb& b) {
    return a.min.x <= b.max.x && b.min.x <= a.max.x && a.min.y <= b.max.y && b.min.y <= a.max.y &&
           a.min.z <= b.max.z && b.min.z <= a.max.z;
}
}  // namespace

// The smaller id goes into the upper half, so both argument orders give one key: ids 7 and 3 give
// (3 << 32) | 7.
uint64_t TriggerWorld::PairKey(VolumeId a, VolumeId b) {
    if (b < a) std::swap(a, b);
    return (static_cast<uint64_t>(a) << 32) | b;
}

TriggerWorld::Volume* TriggerWorld::Find(VolumeId id) {
    return const_cast<Volume*>(static_cast<const TriggerWorld*>(this)->Find(id));
}

const TriggerWorld::Volume* TriggerWorld::Find(VolumeId id) const {
    if (id == 0) return nullptr;
    uint32_t index = (id & kIndexMask) - 1;
    if (index >= slots_.size()) return nullptr;
    const Slot& s = slots_[index];
    // The generation check makes the id of a removed volume fail even after its slot has been
    // given to another one.
    if (!s.alive || s.generation != (id >> kIndexBits)) return nullptr;
    return &volumes_[s.dense];
}

// Growing the array can move the volumes, so a pointer from Find must not be kept across this
// call. A free slot is reused before a new one is made, with the generation that Remove advanced.
VolumeId TriggerWorld::Add(const TriggerShape& shape, uint64_t owner, bool enabled) {
    uint32_t index;
    if (!freeSlots_.empty()) {
        index = freeSlots_.back();
        freeSlots_.pop_back();
    } else {
        index = static_cast<uint32_t>(slots_.size());
        if (index + 1 > kIndexMask) return 0;  // a million volumes: refuse rather than alias
        slots_.push_back({});
    }
    Slot& s = slots_[index];
    s.alive = true;
    s.dense = static_cast<uint32_t>(volumes_.size());
    VolumeId id = (s.generation << kIndexBits) | (index + 1);
    volumes_.push_back({id, owner, enabled, shape});
    return id;
}

// Erasing the removed volume's pairs keeps the rest in order, which WereOverlapping and EmitEnters
// depend on.
bool TriggerWorld::Remove(VolumeId id) {
    if (!Find(id)) return false;
    Slot& s = slots_[(id & kIndexMask) - 1];
    uint32_t dense = s.dense;
    // The last volume fills the gap so that the array stays packed, and its slot has to follow it
    // to the new place. Nothing moves when the removed volume is itself the last.
    if (dense + 1 != volumes_.size()) {
        volumes_[dense] = volumes_.back();
        slots_[(volumes_[dense].id & kIndexMask) - 1].dense = dense;
    }
    volumes_.pop_back();
    s.alive = false;
    s.generation = (s.generation + 1) & kGenerationMask;
    freeSlots_.push_back((id & kIndexMask) - 1);
    // Its pairs leave at once, so a later id on the same slot starts clean.
    std::erase_if(overlapping_, [id](uint64_t k) { return static_cast<VolumeId>(k >> 32) == id || static_cast<VolumeId>(k) == id; });
    return true;
}

bool TriggerWorld::Contains(VolumeId id) const { return Find(id) != nullptr; }

// A disabled volume loses its pairs at the next Step, so enabling it later reports its overlaps as
// new. Switching it off and on again between two steps has no such effect.
bool TriggerWorld::SetEnabled(VolumeId id, bool enabled) {
    Volume* v = Find(id);
    if (!v) return false;
    v->enabled = enabled;
    return true;
}

bool TriggerWorld::IsEnabled(VolumeId id) const {
    const Volume* v = Find(id);
    return v && v->enabled;
}

bool TriggerWorld::SetShape(VolumeId id, const TriggerShape& shape) {
    Volume* v = Find(id);
    if (!v) return false;
    v->shape = shape;
    return true;
}

bool TriggerWorld::SetPose(VolumeId id, Vec3 position, Quat rotation, Vec3 scale) {
    Volume* v = Find(id);
    if (!v) return false;
    v->position = position;
    v->rotation = rotation;
    v->scale = scale;
    return true;
}

uint64_t TriggerWorld::Owner(VolumeId id) const {
    const Volume* v = Find(id);
    return v ? v->owner : 0;
}

// The answer is that of the last Step, less the pairs of volumes removed since. The binary search
// needs overlapping_ sorted.
bool TriggerWorld::WereOverlapping(VolumeId a, VolumeId b) const {
    return std::binary_search(overlapping_.begin(), overlapping_.end(), PairKey(a, b));
}

namespace {
// Cell keys use only 63 bits, three times 21, so a key with all 64 bits set cannot belong to a
// cell.
constexpr uint64_t kEmptyCell = ~uint64_t{0};
constexpr int kCellBits = 21;
constexpr int32_t kCellLimit = (1 << (kCellBits - 1)) - 1;
constexpr int64_t kMaxCellsPerVolume = 64;

// Rounds down rather than towards zero, so -0.5 at cell size 1 falls into cell -1. Coordinates
// beyond the limit all share the border cell, which also keeps the cast within the integer's
// range.
int32_t CellCoord(float x, float inv) {
    float c = std::floor(x * inv);
    if (c > float(kCellLimit)) return kCellLimit;
    if (c < float(-kCellLimit)) return -kCellLimit;
    return static_cast<int32_t>(c);
}

uint64_t CellKey(int32_t x, int32_t y, int32_t z) {
    // The shift by kCellLimit makes each coordinate non-negative: the range becomes 0 to 2097150,
    // which fits into 21 bits.
    auto part = [](int32_t c) { return static_cast<uint64_t>(c + kCellLimit) & ((uint64_t{1} << kCellBits) - 1); };
    return part(x) | (part(y) << kCellBits) | (part(z) << (2 * kCellBits));
}

// Mixes the high bits into the low ones. The table mask keeps only low bits, and in the raw key
// those come from x alone, so cells differing only in y or z would collide.
std::size_t CellHash(uint64_t key) {
    key ^= key >> 33;
    key *= 0xff51afd7ed558ccdULL;
    key ^= key >> 33;
    return static_cast<std::size_t>(key);
}

bool Finite(const Aabb& b) {
    return std::isfinite(b.min.x) && std::isfinite(b.min.y) && std::isfinite(b.min.z) && std::isfinite(b.max.x) &&
           std::isfinite(b.max.y) && std::isfinite(b.max.z);
}
}  // namespace

// The arrays filled here run parallel to volumes_, so no volume may be added or removed until the
// step is done. Entries without the active_ mark may hold old data and must not be read.
void TriggerWorld::PlaceEnabled() {
    const std::size_t n = volumes_.size();
    shapes_.resize(n);
    bounds_.resize(n);
    active_.assign(n, 0);
    extents_.clear();
    for (std::size_t i = 0; i < n; ++i) {
        const Volume& v = volumes_[i];
        if (!v.enabled) continue;
        shapes_[i] = PlaceShape(v.shape, v.position, v.rotation, v.scale);
        bounds_[i] = Bounds(shapes_[i]);
        // NaN or infinite bounds have no cell, so such a volume sits out this step.
        if (!Finite(bounds_[i])) continue;
        active_[i] = 1;
        Vec3 size = bounds_[i].max - bounds_[i].min;
        extents_.push_back(std::max({size.x, size.y, size.z}));
    }
    // The median, not the mean: a few huge volumes must not make the cells so
    // big that all the small ones share one.
    float typical = 1.f;
    if (!extents_.empty()) {
        auto mid = extents_.begin() + extents_.size() / 2;
        // Only the middle element needs its sorted place. Extents 1, 1, 2 and 50 give 2 and thus a
        // cell size of 6, where the mean of 13.5 would give 40.5.
        std::nth_element(extents_.begin(), mid, extents_.end());
        typical = *mid;
    }
    // At three times the typical extent, a typical volume spans at most two cells along an axis.
    // The lower bound keeps 1 / cellSize_ finite when the volumes are mere points.
    cellSize_ = std::max(3.f * typical, 1e-3f);
}

void TriggerWorld::FillGrid() {
    const std::size_t n = volumes_.size();
    const float inv = 1.f / cellSize_;
    cellEntries_.clear();
    large_.clear();
    isLarge_.assign(n, 0);
    cellRanges_.resize(n);
    std::size_t total = 0;
    for (std::size_t i = 0; i < n; ++i) {
        if (!active_[i]) continue;
        const Aabb& b = bounds_[i];
        CellRange& r = cellRanges_[i];
        r = {{CellCoord(b.min.x, inv), CellCoord(b.min.y, inv), CellCoord(b.min.z, inv)},
             {CellCoord(b.max.x, inv), CellCoord(b.max.y, inv), CellCoord(b.max.z, inv)}};
        // Counted in 64 bits, as a huge volume can span millions of cells on each axis. A 4 x 4 x
        // 4 range still goes into the grid; 5 x 4 x 4 = 80 exceeds the limit and is handled by
        // CollectLargePairs.
        int64_t cells = int64_t(r.hi[0] - r.lo[0] + 1) * (r.hi[1] - r.lo[1] + 1) * (r.hi[2] - r.lo[2] + 1);
        if (cells > kMaxCellsPerVolume) {
            large_.push_back(static_cast<uint32_t>(i));
            isLarge_[i] = 1;
        } else {
            total += static_cast<std::size_t>(cells);
        }
    }
    // At most half full, so probing stays short and always ends.
    std::size_t capacity = 64;
    while (capacity < 2 * total) capacity <<= 1;
    // Only the keys are reset; head and count are set when a cell claims its slot. The capacity is
    // a power of two so that the mask can replace a division: 40 entries need 80 slots and get
    // 128.
    cellKeys_.assign(capacity, kEmptyCell);
    cellHeads_.resize(capacity);
    cellCounts_.resize(capacity);
    usedSlots_.clear();
    const std::size_t mask = capacity - 1;
    for (std::size_t i = 0; i < n; ++i) {
        if (!active_[i] || isLarge_[i]) continue;
        const CellRange& r = cellRanges_[i];
        for (int32_t x = r.lo[0]; x <= r.hi[0]; ++x)
            for (int32_t y = r.lo[1]; y <= r.hi[1]; ++y)
                for (int32_t z = r.lo[2]; z <= r.hi[2]; ++z) {
                    uint64_t key = CellKey(x, y, z);
                    std::size_t slot = CellHash(key) & mask;
                    while (cellKeys_[slot] != kEmptyCell && cellKeys_[slot] != key) slot = (slot + 1) & mask;
                    if (cellKeys_[slot] == kEmptyCell) {
                        cellKeys_[slot] = key;
                        cellHeads_[slot] = -1;
                        cellCounts_[slot] = 0;
                        usedSlots_.push_back(static_cast<uint32_t>(slot));
                    }
                    ++cellCounts_[slot];
                    // The entries of a cell form a linked list through their indices, newest
                    // first, ended by -1.
                    cellEntries_.push_back({static_cast<uint32_t>(i), cellHeads_[slot]});
                    cellHeads_[slot] = static_cast<int32_t>(cellEntries_.size() - 1);
                }
    }
}

// Both volumes must be active. Owner 0 means no owner, so two such volumes can still trigger each
// other. The cheap box test spares most distant pairs the exact one.
void TriggerWorld::TestPair(uint32_t i, uint32_t j) {
    const Volume& vi = volumes_[i];
    const Volume& vj = volumes_[j];
    if (vi.owner != 0 && vi.owner == vj.owner) return;
    if (!AabbOverlap(bounds_[i], bounds_[j])) return;
    ++lastCandidates_;
    if (Overlaps(shapes_[i], shapes_[j])) current_.push_back(PairKey(vi.id, vj.id));
}

void TriggerWorld::CollectGridPairs() {
    const float inv = 1.f / cellSize_;
    for (uint32_t slot : usedSlots_) {
        if (cellCounts_[slot] < 2) continue;
        uint64_t key = cellKeys_[slot];
        int32_t head = cellHeads_[slot];
        for (int32_t a = head; a >= 0; a = cellEntries_[a].next) {
            uint32_t i = cellEntries_[a].volume;
            for (int32_t b = cellEntries_[a].next; b >= 0; b = cellEntries_[b].next) {
                uint32_t j = cellEntries_[b].volume;
                // A pair sharing several cells is tested only in the cell that
                // holds the lower corner of the overlap of its two boxes.
                const Aabb& bi = bounds_[i];
                const Aabb& bj = bounds_[j];
                // If the boxes overlap, that corner lies in both, so both volumes are listed in
                // its cell and the pair is found exactly once. In one dimension with cell size 3,
                // spans 1 to 8 and 4 to 9 share cells 1 and 2; the corner 4 lies in cell 1, so
                // cell 2 skips the pair.
                uint64_t home = CellKey(CellCoord(std::max(bi.min.x, bj.min.x), inv),
                                        CellCoord(std::max(bi.min.y, bj.min.y), inv),
                                        CellCoord(std::max(bi.min.z, bj.min.z), inv));
                if (home == key) TestPair(i, j);
            }
        }
    }
}

// Large volumes are not in the grid, so each is tested directly against every active volume, small
// or large.
void TriggerWorld::CollectLargePairs() {
    for (uint32_t i : large_) {
        for (uint32_t j = 0; j < volumes_.size(); ++j) {
            if (!active_[j] || j == i) continue;
            if (isLarge_[j] && j < i) continue;  // that pair was tested from j's side
            TestPair(i, j);
        }
    }
}

// Walks two sorted lists in step, so each is passed only once. With previous keys 5 and 9 and
// current keys 5 and 7, only 7 becomes an event; 9 has ended and is dropped without one.
void TriggerWorld::EmitEnters() {
    std::sort(current_.begin(), current_.end());
    events_.clear();
    auto prev = overlapping_.begin();
    for (uint64_t key : current_) {
        while (prev != overlapping_.end() && *prev < key) ++prev;
        if (prev != overlapping_.end() && *prev == key) continue;
        VolumeId a = static_cast<VolumeId>(key >> 32), b = static_cast<VolumeId>(key);
        events_.push_back({a, b, Find(a)->owner, Find(b)->owner});
    }
    // The current pairs become the previous ones of the next step. The old list ends up in
    // current_, which is why Step clears that first.
    overlapping_.swap(current_);
}

// Each stage reads what the one before it filled, so the order is fixed. The returned list is
// overwritten by the next call; a caller that needs it longer must copy it.
const std::vector<TriggerEnter>& TriggerWorld::Step() {
    current_.clear();
    lastCandidates_ = 0;
    PlaceEnabled();
    FillGrid();
    CollectGridPairs();
    CollectLargePairs();
    EmitEnters();
    return events_;
}

}  // namespace engine
