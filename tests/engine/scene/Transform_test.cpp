/*
 * Checks the transform hierarchy through poses whose world results can be worked out by hand.
 * Several tests start from the same parent, which is moved, turned and scaled at once, so an
 * offset, rotation or scale that is skipped or applied in the wrong order shows up in the numbers.
 * The rest cover own-axis against world-axis motion, name lookup, the refusal of a parent cycle
 * and sibling order. Yaw 90 turns +z into +x throughout.
 */
#include "engine/scene/Transform.h"

#include <gtest/gtest.h>

#include "engine/scene/GameObject.h"
#include "engine/scene/MathUtil.h"
#include "support/SceneFixture.h"

using namespace engine;

namespace {
// The tolerance is absolute and applies to each component. Callers comparing angles in degrees
// pass a wider one. A failure is reported at the line in this helper, so the printed values have
// to tell which call it was.
void ExpectVec(const Vec3& a, const Vec3& b, float eps = 1e-4f) {
    EXPECT_NEAR(a.x, b.x, eps);
    EXPECT_NEAR(a.y, b.y, eps);
    EXPECT_NEAR(a.z, b.z, eps);
}

class TransformTest : public testsupport::SceneFixture {
protected:
    // A parent placed, yawed 90 degrees and scaled by 2.
    Transform* MakeParent() {
        // The parent is itself a root, so its world pose and its local pose are the same.
        Transform* p = GameObject::Create("Parent")->transform();
        p->SetPosition(Vec3(10, 0, 0));
        p->SetRotation(QuatUtil::Euler(0, 90, 0));
        p->SetLocalScale(Vec3(2));
        return p;
    }
};
}  // namespace

TEST_F(TransformTest, SetParentKeepsWorldPoseOrTakesLocalPose) {
    Transform* parent = MakeParent();
    Transform* camera = GameObject::Create("Camera")->transform();
    camera->SetPosition(Vec3(1, 2, 3));
    camera->SetRotation(QuatUtil::Euler(10, 20, 0));

    // Keeping the world pose means rewriting the local one. The world offset (-9, 2, 3) becomes
    // local (-1.5, 1, -4.5) once the parent's yaw and scale of 2 are undone, and the local scale
    // must become 0.5 for the world scale to stay 1.
    camera->SetParent(parent, true);  // "stays where it is"
    ExpectVec(camera->Position(), Vec3(1, 2, 3));
    ExpectVec(camera->EulerAngles(), Vec3(10, 20, 0), 1e-2f);
    ExpectVec(camera->LossyScale(), Vec3(1));

    Transform* seat = GameObject::Create("Seat")->transform();
    seat->SetParent(parent, false);  // zero local pose: sits on the parent
    ExpectVec(seat->Position(), Vec3(10, 0, 0));
    // The seat has no rotation of its own, so its forward is the parent's +z after the 90 degree
    // yaw.
    ExpectVec(seat->Forward(), Vec3(1, 0, 0));

    camera->SetParent(nullptr, true);
    ExpectVec(camera->Position(), Vec3(1, 2, 3));
}

TEST_F(TransformTest, PointsAndDirectionsRoundTripThroughTheHierarchy) {
    Transform* parent = MakeParent();
    Transform* child = GameObject::Create("Child")->transform();
    child->SetParent(parent, false);
    child->SetLocalPosition(Vec3(0, 0, 1));
    // The roll does not move the child, but it gives the round trips below a second rotation to
    // undo.
    child->SetLocalEulerAngles(Vec3(0, 0, 30));
    // Parent faces +x with scale 2: local +z one unit is world +x two units.
    ExpectVec(child->Position(), Vec3(12, 0, 0));
    // A direction is only rotated and keeps its length, a vector is also scaled, and a point gets
    // the position as well.
    ExpectVec(parent->TransformDirection(Vec3(0, 0, 1)), Vec3(1, 0, 0));
    ExpectVec(parent->TransformVector(Vec3(0, 0, 1)), Vec3(2, 0, 0));
    Vec3 p(3, -4, 5);
    ExpectVec(child->InverseTransformPoint(child->TransformPoint(p)), p);
    ExpectVec(child->InverseTransformDirection(child->TransformDirection(p)), p);
    ExpectVec(child->InverseTransformVector(child->TransformVector(p)), p);
    // The matrix and the point method must agree, since both describe the same local to world
    // mapping.
    ExpectVec(MatUtil::MultiplyPoint(child->LocalToWorldMatrix(), p), child->TransformPoint(p));
    Vec3 wp, ws;
    Quat wr;
    child->GetWorldPose(wp, wr, ws);
    ExpectVec(wp, child->Position());
    // Compared by angle because a quaternion and its negation stand for the same rotation.
    EXPECT_NEAR(QuatUtil::Angle(wr, child->Rotation()), 0.f, 1e-3f);
    ExpectVec(ws, child->LossyScale());
    // Local Euler angles read back in [0, 360).
    child->SetLocalEulerAngles(Vec3(-20, -30, -40));
    ExpectVec(child->LocalEulerAngles(), Vec3(340, 330, 320), 1e-2f);
}

TEST_F(TransformTest, RotateInOwnAxesVersusWorldAxes) {
    Transform* t = GameObject::Create("Plane")->transform();
    t->SetRotation(QuatUtil::Euler(0, 90, 0));  // nose along +x
    t->Rotate(Vec3(0, 0, 90), Space::Self);    // roll about its own nose
    ExpectVec(t->Forward(), Vec3(1, 0, 0));
    ExpectVec(t->Up(), Vec3(0, 0, 1));          // left-handed: +z roll tips up to the left

    Transform* w = GameObject::Create("Other")->transform();
    w->SetRotation(QuatUtil::Euler(0, 90, 0));
    w->Rotate(Vec3(0, 0, 90), Space::World);   // about world z: the nose swings up
    ExpectVec(w->Forward(), Vec3(0, 1, 0));

    // Yaw about world up around its own position leaves the position alone.
    Transform* r = GameObject::Create("Yaw")->transform();
    r->SetPosition(Vec3(5, 1, 2));
    r->SetRotation(QuatUtil::Euler(30, 0, 0));
    // The pivot is the object's own position, so the offset that gets rotated is zero.
    r->RotateAround(r->Position(), Vec3(0, 1, 0), 90);
    ExpectVec(r->Position(), Vec3(5, 1, 2));
    // A yaw about the world axis is applied after the existing pitch, which is the order Euler(30,
    // 90, 0) uses too.
    ExpectVec(r->Rotation() * Vec3(0, 0, 1), QuatUtil::Euler(30, 90, 0) * Vec3(0, 0, 1));
}

TEST_F(TransformTest, TranslateInOwnSpaceAndLookAt) {
    Transform* t = GameObject::Create("Cam")->transform();
    t->SetRotation(QuatUtil::Euler(0, -90, 0));  // facing -x
    // Without a space argument the move follows the object's own axes, so three units forward lead
    // to x = -3.
    t->Translate(Vec3(0, 0, 3));
    ExpectVec(t->Position(), Vec3(-3, 0, 0));
    t->Translate(Vec3(0, 0, 3), Space::World);
    ExpectVec(t->Position(), Vec3(-3, 0, 3));
    // The target minus the position (-3, 0, 3) is (0, 10, 10), a climb of 45 degrees.
    t->LookAt(Vec3(-3, 10, 13));
    ExpectVec(t->Forward(), glm::normalize(Vec3(0, 10, 10)));
    // A level right axis shows that LookAt added no roll.
    EXPECT_NEAR(t->Right().y, 0.f, 1e-5f);
}

TEST_F(TransformTest, HierarchyQueriesAndCycleRefused) {
    GameObject* root = GameObject::Create("Root");
    GameObject* body = GameObject::Create("Body");
    GameObject* flame = GameObject::Create("Flame");
    body->transform()->SetParent(root->transform());
    flame->transform()->SetParent(body->transform());
    EXPECT_EQ(root->FindChild("Body"), body);
    EXPECT_EQ(root->FindChild("Body/Flame"), flame);
    EXPECT_EQ(root->FindChild("Flame"), nullptr);  // direct children only
    EXPECT_EQ(root->FindDeep("Flame"), flame);
    EXPECT_EQ(flame->transform()->Root(), root->transform());

    // Flame is below Body, which is below Root, so this link would close a loop. The call has to
    // leave Root without a parent and report the refusal.
    root->transform()->SetParent(flame->transform());
    EXPECT_EQ(root->transform()->Parent(), nullptr);
    EXPECT_TRUE(Reported({"Root", "descendant"}));
}

TEST_F(TransformTest, SetAsLastSiblingReordersOnlyItsOwnParentsChildren) {
    GameObject* root = GameObject::Create("Root");
    std::vector<Transform*> kids;
    for (const char* name : {"A", "B", "C"}) {
        kids.push_back(GameObject::Create(name)->transform());
        kids.back()->SetParent(root->transform());
    }
    // A, B, C becomes B, C, A: the others keep their relative order.
    kids[0]->SetAsLastSibling();
    EXPECT_EQ(root->transform()->Children(), (std::vector<Transform*>{kids[1], kids[2], kids[0]}));
    kids[0]->SetAsLastSibling();  // already last: nothing moves
    EXPECT_EQ(root->transform()->Children(), (std::vector<Transform*>{kids[1], kids[2], kids[0]}));
    root->transform()->SetAsLastSibling();  // no parent: harmless
    EXPECT_EQ(root->transform()->Parent(), nullptr);
}
