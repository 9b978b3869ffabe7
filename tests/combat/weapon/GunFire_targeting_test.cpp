// The weapon aims at the nearest enemy within range, slows every enemy's walk when one is close, keeps
// its target list fresh, and looks after the form's health and the flying form's back button.
#include <gtest/gtest.h>

#include "gameplay/GamePlayManager.h"
#include "weapon_world.h"

using namespace engine;
using weapon_test::Armory;

TEST(GunFireTargeting, TheNearestEnemyDecidesAimAndWalkSpeed) {
    struct Case {
        float nearest;
        float walk_speed;  // of every enemy after the frame; 0.5 is untouched
        const char* aim;   // "near", "temp" or "previous" (left as it was)
    };
    // Below 20 the enemies slow to 0.1; from 20 up to 50 they walk at 1 and the nearest is still
    // the target; beyond 50 the aim falls back to the default point and the walk is left alone.
    const Case cases[] = {
        {19.9f, 0.1f, "near"}, {20.0f, 1.0f, "near"},
        {49.9f, 1.0f, "near"}, {50.0f, 0.5f, "previous"},  // exactly at EnemyDistance nothing changes
        {60.0f, 0.5f, "temp"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.nearest);
        Armory a;
        // Far is created first and stands 5 units further out, so the nearest enemy is the second
        // in the list. At 19.9 it is 24.9 away and must slow down all the same, because the
        // nearest distance decides for both.
        AI_Contoller& far = a.enemy("Far", {0, 0, c.nearest + 5});
        AI_Contoller& near = a.enemy("Near", {0, 0, -c.nearest});
        a.world.step();
        ASSERT_EQ(a.gun->Enemies.size(), 2u);

        SceneObject& previous = a.world.create("Previous");
        // Replaces the aim left by the first frame, so that an untouched target can be told from a
        // newly set one.
        a.shot->get_component<platform::ProjectileEffect>()->target = Ref<SceneObject>(&previous);
        // A value the weapon does not write in these cases, so 0.5 afterwards means the speed was
        // left alone.
        for (AI_Contoller* ai : {&far, &near}) ai->get_component<Animator>()->speed = 0.5f;
        a.world.step();

        // Distances share their index with the enemy list, where Near is second.
        EXPECT_NEAR(a.gun->Cal_Dis[1], c.nearest, 1e-4f);
        for (AI_Contoller* ai : {&far, &near})
            EXPECT_FLOAT_EQ(ai->get_component<Animator>()->speed, c.walk_speed) << ai->name();
        SceneObject* expected = std::string(c.aim) == "near"   ? &near.object()
                                : std::string(c.aim) == "temp" ? a.aim_point
                                                               : &previous;
        EXPECT_EQ(Armory::aim_of(a.shot), expected);
    }
}

TEST(GunFireTargeting, OfTwoEnemiesEquallyNearTheFirstListedIsTargeted) {
    Armory a;
    AI_Contoller& first = a.enemy("First", {10, 0, 0});
    a.enemy("Second", {-10, 0, 0});
    a.world.step(2);
    ASSERT_EQ(a.gun->Enemies.size(), 2u);
    EXPECT_EQ(a.gun->Enemies[0].get(), &first.object());
    // Both stand exactly 10 away; a later enemy has to be strictly nearer to take over the aim.
    EXPECT_EQ(Armory::aim_of(a.shot), &first.object());
}

TEST(GunFireTargeting, AnEnemyInsideTheTriggerVolumeSendsTheAimToTheDefaultPoint) {
    Armory a;
    auto& volume = a.gun->object().add_component<SphereCollider>();
    // With the enemy's own radius of 0.5 the spheres touch below a distance of 3.5, so 10 is
    // outside and 2 is inside.
    volume.radius = 3;
    volume.is_trigger = true;
    AI_Contoller& enemy = a.enemy("Enemy", {0, 0, 10});
    enemy.object().add_component<SphereCollider>().radius = 0.5f;
    a.world.step(3);
    EXPECT_EQ(Armory::aim_of(a.shot), &enemy.object());

    enemy.transform().set_position({0, 0, 2});
    // Several frames, so that physics can report the overlap and the weapon can aim again
    // afterwards.
    a.world.step(3);
    EXPECT_TRUE(a.gun->enemy_inside());
    EXPECT_EQ(Armory::aim_of(a.shot), a.aim_point) << "in range and nearest, but too close to shoot at";

    enemy.transform().set_position({0, 0, 10});
    a.world.step(3);
    EXPECT_FALSE(a.gun->enemy_inside());
    // Leaving the volume gives the aim back without rebuilding the list.
    EXPECT_EQ(Armory::aim_of(a.shot), &enemy.object());
}

TEST(GunFireTargeting, CheckEnemiEmptiesTheListAndRebuildsItHalfASecondLater) {
    Armory a;
    a.enemy("A", {0, 0, 30});
    AI_Contoller& gone = a.enemy("B", {0, 0, 40});
    AI_Contoller& late = a.enemy("C", {0, 0, 35});
    // An inactive enemy is not listed, so the first list holds just A and B.
    late.object().set_active(false);
    // 40 frames are about 0.67 s, longer than the half second a rebuild takes.
    a.world.step(40);
    ASSERT_EQ(a.gun->Enemies.size(), 2u);
    ASSERT_EQ(a.gun->Cal_Dis.size(), 2u);

    // One enemy goes and another appears, so the rebuilt list has the same length as before but
    // different members.
    a.world.engine().destroy(gone.object());
    late.object().set_active(true);
    a.world.step();
    a.gun->Check_Enemi();
    EXPECT_TRUE(a.gun->Enemies.empty());
    EXPECT_EQ(a.gun->Cal_Dis, (std::vector<float>{0, 0})) << "zeroed, length kept";
    const double called = Time::time();

    // While the list is empty the aim is left alone.
    SceneObject& previous = a.world.create("Previous");
    a.shot->get_component<platform::ProjectileEffect>()->target = Ref<SceneObject>(&previous);
    // Steps frame by frame to catch the rebuild: the list has to stay empty up to 0.5 s and be
    // filled at most one frame later.
    for (;;) {
        a.world.step();
        const double waited = Time::time() - called;
        if (waited < 0.5 - 1e-4) {
            ASSERT_TRUE(a.gun->Enemies.empty()) << "at " << waited;
            EXPECT_EQ(Armory::aim_of(a.shot), &previous);
            continue;
        }
        EXPECT_LT(waited, 0.5 + 1.0 / 60 + 1e-4);
        break;
    }
    ASSERT_EQ(a.gun->Enemies.size(), 2u);
    EXPECT_EQ(a.gun->Enemies[0]->name, "A");
    EXPECT_EQ(a.gun->Enemies[1]->name, "C");
    a.world.step();
    // A at 30 is nearer than C at 35.
    EXPECT_EQ(Armory::aim_of(a.shot), a.gun->Enemies[0].get());
}

TEST(GunFireTargeting, AFallenEnemyKeepsItsLastDistanceUntilTheRebuild) {
    Armory a;
    AI_Contoller& fallen = a.enemy("Fallen", {0, 0, 10});
    a.enemy("Other", {0, 0, 30});
    a.world.step(40);
    a.world.engine().destroy(fallen.object());
    a.world.step(2);
    ASSERT_EQ(a.gun->Cal_Dis.size(), 2u);
    // The destroyed enemy keeps its slot, so the other's distance stays at index 1 instead of
    // moving up.
    EXPECT_NEAR(a.gun->Cal_Dis[0], 10, 1e-4f);
    EXPECT_NEAR(a.gun->Cal_Dis[1], 30, 1e-4f);
}

TEST(GunFireHealth, TheFormBlowsUpAndFailsTheLevelAtZeroHealth) {
    struct Case {
        float health;
        bool destroyed;
    };
    // Zero itself counts as dead, as does a value below it, while 0.1 is still alive.
    for (const Case& c : {Case{0, true}, Case{-7, true}, Case{0.1f, false}, Case{100, false}}) {
        SCOPED_TRACE(c.health);
        Armory a;
        auto& gm = a.world.add<GamePlayManager>("GamePlayManager");
        SceneObject& ui_camera = a.world.create("UI Camera");
        a.gun->Explosion = a.world.engine().load_prefab_text("Boom", R"({"name": "Boom"})").value();
        a.gun->Health_Bar = Ref<Image>(&a.world.create("Bar").add_component<Image>());
        a.gun->transform().set_position({3, 4, 5});
        a.gun->transform().set_rotation(euler(0, 90, 0));
        a.world.step();
        gm.ui_camera = Ref<SceneObject>(&ui_camera);
        // Switched off first, so that finding it on later shows that the level failed.
        ui_camera.set_active(false);

        a.gun->health = c.health;
        a.world.step();
        // The form is deactivated and not deleted, which is why its weapon can still be read
        // below.
        EXPECT_EQ(a.gun->object().active_self(), !c.destroyed);
        EXPECT_EQ(a.copies("Boom"), c.destroyed ? 1 : 0);
        EXPECT_EQ(ui_camera.active_self(), c.destroyed) << "the level fails";
        if (c.destroyed) {
            // Health is put back above zero, so the same death cannot set off a second explosion.
            EXPECT_FLOAT_EQ(a.gun->health, 1);
            SceneObject* boom = a.world.find("Boom");
            ASSERT_NE(boom, nullptr);
            EXPECT_LT(distance(boom->transform().position(), {3, 4, 5}), 1e-5f);
            // The explosion takes the form's position but not its rotation, which was turned by 90
            // degrees above.
            EXPECT_LT(angle_between(boom->transform().rotation(), kIdentity), 0.1f);
        } else {
            // The bar shows health as a share of 100: 0.1 gives 0.001.
            EXPECT_FLOAT_EQ(a.gun->Health_Bar->fill_amount, c.health / 100);
        }
        a.world.step(5);
        EXPECT_EQ(a.copies("Boom"), c.destroyed ? 1 : 0) << "blows up once";
    }
}

TEST(GunFireHealth, TheFlyingFormsBackButtonIsUsableOnlyBelowItsHeightLimit) {
    struct Case {
        bool is_dron;
        float height;
        bool usable;
    };
    const Case cases[] = {
        {true, 9.0f, false},  {true, 8.99f, true},  {true, 0.0f, true},
        {true, 30.0f, false}, {false, 30.0f, true},  // another form's weapon leaves the button alone
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << (c.is_dron ? "flying form at " : "humanoid at ") << c.height);
        Armory a;
        auto& button = a.world.create("Back Button").add_component<Button>();
        a.gun->is_dron = c.is_dron;
        a.gun->dr_hm_btn = Ref<SceneObject>(&button.object());
        // If the 3 were kept, the button would be unusable at 8.99 and that case would fail.
        a.gun->drn_height = 3;  // set back to 9 when the weapon starts
        a.gun->transform().set_position({0, c.height, 0});
        a.world.step();
        if (c.is_dron) {
            EXPECT_FLOAT_EQ(a.gun->drn_height, 9);
        }
        // The limit is exclusive: usable at 8.99, not at 9.
        EXPECT_EQ(button.interactable, c.usable);
    }
}

TEST(GunFireHealth, ActivationRestoresTheHeightLimitAndAimsAtTheDefaultPoint) {
    Armory a;
    AI_Contoller& enemy = a.enemy("Enemy", {0, 0, 10});
    a.gun->is_dron = true;
    a.world.step(2);
    ASSERT_EQ(Armory::aim_of(a.shot), &enemy.object());

    a.gun->object().set_active(false);
    // Changed while the form is inactive, so the 9 read below can come from the activation alone.
    a.gun->drn_height = 2;
    a.gun->object().set_active(true);
    // No step lies between the activation and these checks: limit, aim and list are restored
    // within set_active itself, without the half-second wait of Check_Enemi.
    EXPECT_FLOAT_EQ(a.gun->drn_height, 9);
    EXPECT_EQ(Armory::aim_of(a.shot), a.aim_point);
    ASSERT_EQ(a.gun->Enemies.size(), 1u) << "listed at once";
    a.world.step();
    // The default aim lasts until the next frame, when the enemy 10 away is picked again.
    EXPECT_EQ(Armory::aim_of(a.shot), &enemy.object());
}
