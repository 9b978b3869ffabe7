// World poses read through a chain of parents: the matrix is built straight from translation,
// rotation and scale, and must give the very numbers of multiplying the three matrices out, since
// physics and replays read them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <glm/gtc/matrix_transform.hpp>

#include "engine/core/random.h"
#include "support/world.h"

using namespace engine;

namespace {

glm::mat4 product_of(const Transform& t) {
    glm::mat4 m = glm::translate(glm::mat4(1.0f), t.local_position) * glm::mat4_cast(t.local_rotation) *
                  glm::scale(glm::mat4(1.0f), t.local_scale);
    return t.parent() ? product_of(*t.parent()) * m : m;
}

bool same_numbers(const glm::mat4& a, const glm::mat4& b) {
    for (int c = 0; c < 4; ++c)
        for (int r = 0; r < 4; ++r)
            if (a[c][r] != b[c][r]) return false;
    return true;
}

}  // namespace

TEST(Transform, AChainOfParentsGivesTheMatrixProductExactly) {
    testing_support::World w;
    Random rng(11);
    SceneObject* parent = nullptr;
    std::vector<Transform*> chain;
    for (int depth = 0; depth < 5; ++depth) {
        SceneObject& o = w.create("Link " + std::to_string(depth), parent);
        Transform& t = o.transform();
        t.local_position = {rng.range(-40.0f, 40.0f), rng.range(-5.0f, 5.0f), rng.range(-40.0f, 40.0f)};
        t.local_rotation = glm::normalize(Quat{rng.range(-1.0f, 1.0f), rng.range(-1.0f, 1.0f),
                                               rng.range(-1.0f, 1.0f), rng.range(-1.0f, 1.0f)});
        t.local_scale = {rng.range(0.2f, 3.0f), depth == 2 ? -1.5f : rng.range(0.2f, 3.0f),
                         rng.range(0.2f, 3.0f)};
        chain.push_back(&t);
        parent = &o;
    }
    for (Transform* t : chain) {
        EXPECT_TRUE(same_numbers(t->local_to_world(), product_of(*t))) << t->object().name;
        const Vec3 expected =
            t->parent() ? Vec3(product_of(*t->parent()) * Vec4(t->local_position, 1)) : t->local_position;
        EXPECT_EQ(t->position(), expected) << t->object().name;
    }
}
