/*
 * Each update looks the track up again if the remembered one is gone or inactive, has it refresh
 * its gates, then light, then sound, and redraws the line from path_points().
 */
#include "platform/track/track_builder.h"

namespace platform {

void TrackBuilder::awake() {
    if (!line) line = get_component<engine::LineRenderer>();
}

std::vector<engine::Vec3> TrackBuilder::path_points(const engine::Transform& track) {
    std::vector<engine::Vec3> out;
    for (const engine::Transform* gate : track.children()) {
        const size_t before = out.size();
        // The names form the outer loop, so the points come out as p0, pm0, p1 whatever order the
        // children have; a child order of p1, p0 still gives p0 first.
        for (const char* name : {"p0", "pm0", "p1"})
            for (const engine::Transform* c : gate->children())
                if (c->object().name == name && c->object().active_in_hierarchy())
                    out.push_back(c->position());
        if (out.size() == before) out.push_back(gate->position());
    }
    return out;
}

void TrackBuilder::update() {
    RaceTrack* track = track_.get();
    if (!track || !track->object().active_in_hierarchy()) {
        track = RaceTrack::find(engine());
        track_ = track;
    }
    if (!track) {
        if (!warned_) engine::log_warning("TrackBuilder on '" + object().path() + "': no track to build");
        // The flag is not cleared again, so a component warns once even if a track turns up and is
        // lost later.
        warned_ = true;
        return;
    }
    track->find_gates();
    track->update_light_range();
    track->update_sound_level();
    if (engine::LineRenderer* l = line.get()) {
        l->use_world_space = true;
        l->set_positions(path_points(track->transform()));
    }
}

}  // namespace platform

// Described outside the namespace: a describe block specialises an engine template.
using namespace platform;

ENGINE_COMPONENT(platform::TrackBuilder, "TrackBuilder") {
    t.field("line", &TrackBuilder::line)
        .doc("line renderer that draws the path through the gates; empty: the one on this object");
}
