/*
 * Ties each object to a shared life record; clearing its target empties every Ref made from that
 * record.
 */
#include "engine/core/object.h"

namespace engine {

namespace {
uint64_t next_id = 1;
}

Object::Object() : life_(std::make_shared<Life>(Life{this})), id_(next_id++) {}

void Object::renew_identity() {
    life_->target = nullptr;
    life_ = std::make_shared<Life>(Life{this});
    id_ = next_id++;
}

Object::~Object() {
    life_->target = nullptr;
}

}  // namespace engine
