/*
 * Gives track tests a small scene to drive and inspect. A test calls build() first, which creates
 * the gates, the track manager and the flyer and runs one frame; until then the pointers are null.
 * It can then move the flyer through a gate, or call the track directly, and read back pane
 * colours, lights and texts. The world owns the scene objects, and the fixture keeps plain
 * pointers to them.
 */
#pragma once
// A race track built in code: gates in a row along +X, each with its pane, detector, two lights and
// pass sound, a Player-tagged flyer to send through them, and the lap texts.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "engine/audio/audio.h"
#include "engine/physics/box_collider.h"
#include "engine/physics/sphere_collider.h"
#include "engine/render/light.h"
#include "engine/render/material.h"
#include "engine/render/mesh_renderer.h"
#include "engine/ui/ui.h"
#include "platform/track/gate_detector.h"
#include "support/assets.h"
#include "support/world.h"
#include "track/TrackManager.h"

namespace track_test {

// The four colours differ from one another, so a test can tell which state a gate shows and
// whether it was coloured at all.
inline const engine::Color kInactive{0.3f, 0.3f, 0.3f, 1};
inline const engine::Color kNext{1, 0.8f, 0, 1};
inline const engine::Color kActive{0, 1, 0.2f, 1};
inline const engine::Color kBuilt{0.1f, 0.1f, 0.5f, 1};  // the shared material's colour

// Non-owning pointers to the parts of one gate, valid as long as the world keeps those objects.
struct Gate {
    engine::SceneObject* root = nullptr;
    engine::MeshRenderer* pipes = nullptr;
    engine::SceneObject* detector = nullptr;
    std::vector<engine::Light*> lights;
    engine::AudioSource* sound = nullptr;
};

class TrackTest : public ::testing::Test {
  protected:
    explicit TrackTest(testing_support::WorldOptions options = {}) : world(options) {}
    // The event is static and outlives the fixture; a subscriber left in it would be called by a
    // later test with a dangling pointer to this one.
    void TearDown() override { TrackManager::onTrackManagerFinished.clear(); }

    // `gates` gates 20 units apart; the track starts on the next frame.
    void build(int count) {
        // One material serves every gate, so a colour written to it directly would show on all the
        // panes at once.
        shared = std::make_shared<engine::Material>();
        shared->set_color("_Color", kBuilt);
        shared->set_color("_EmissionColor", kBuilt);

        engine::SceneObject& canvas = world.create("Canvas");
        canvas.add_component<engine::Canvas>();
        best_text = &world.create("Best", &canvas).add_component<engine::Text>();
        best_text->text = "--";
        lap_text = &world.create("Lap", &canvas).add_component<engine::Text>();
        lap_text->text = "--";

        engine::SceneObject& t = world.create("TrackManager");
        // Gate i stands at x = 20 * i, so three gates are at 0, 20 and 40. They are appended, so a
        // second build() in one test would leave the earlier gates at the front of the list.
        for (int i = 0; i < count; ++i) gates.push_back(add_gate(t, "Gate " + std::to_string(i), i * 20.0f));
        // Added after the gates, so its children are already in place when the component arrives.
        track = &t.add_component<TrackManager>();
        track->inactiveWaypointColor = kInactive;
        track->nextWaypointColor = kNext;
        track->activeWaypointColor = kActive;
        track->bestLapTime_UI = best_text;
        track->lapTime_UI = lap_text;

        flyer = &world.create("Flyer");
        flyer->set_tag("Player");
        flyer->add_component<engine::SphereCollider>().radius = 0.5f;
        // Parked before the first frame; at the origin it would be only 5 units below the first
        // gate's centre.
        flyer->transform().set_position(away());
        world.step();
    }

    Gate add_gate(engine::SceneObject& parent, const std::string& name, float x) {
        Gate g;
        g.root = &world.create(name, &parent);
        g.root->transform().local_position = {x, 5, 0};
        engine::SceneObject& pipes = world.create("NeonPipes", g.root);
        g.pipes = &pipes.add_component<engine::MeshRenderer>();
        g.pipes->set_shared_material(shared);
        g.detector = &world.create("Detector", g.root);
        auto& box = g.detector->add_component<engine::BoxCollider>();
        box.size = {6, 6, 1};
        box.is_trigger = true;
        g.detector->add_component<platform::GateDetector>();
        engine::SceneObject& lights = world.create("lights", g.root);
        for (const char* side : {"Left", "Right"}) {
            auto& l = world.create(side, &lights).add_component<engine::Light>();
            l.type = engine::LightType::point;
            l.color = kBuilt;
            // The reference is to the component held by the world, so its address stays good after
            // the loop.
            g.lights.push_back(&l);
        }
        g.sound = &world.create("sound", g.root).add_component<engine::AudioSource>();
        // If the file does not load, the test is marked as failed and the clip stays null, but the
        // rig is still built.
        g.sound->clip = testing_support::asset<engine::AudioClip>("sounds/click.wav");
        return g;
    }

    static engine::Vec3 away() { return {-100, 5, -100}; }

    // Flies the flyer into the gate's frame and out again, a few frames each.
    void fly_through(const Gate& g, int frames_inside = 2) {
        // The flyer jumps instead of moving along a path, so it has to rest inside for some frames
        // for the overlap to be noticed. The frames after leaving let the exit register before the
        // next pass.
        flyer->transform().set_position(g.root->transform().position());
        world.step(frames_inside);
        flyer->transform().set_position(away());
        world.step(2);
    }

    static engine::Color pane(const Gate& g, const char* property) {
        // Reads the material actually drawn, not the shared one, so a colour given to a single
        // gate is seen. Without a material the result is a default colour.
        const engine::Material* m = g.pipes->drawn_material();
        return m ? m->get_color(property) : engine::Color{};
    }

    // Declared first and so destroyed last: the other members go while the scene still exists.
    testing_support::World world;
    std::shared_ptr<engine::Material> shared;
    std::vector<Gate> gates;
    TrackManager* track = nullptr;
    engine::SceneObject* flyer = nullptr;
    engine::Text* best_text = nullptr;
    engine::Text* lap_text = nullptr;
};

}  // namespace track_test
