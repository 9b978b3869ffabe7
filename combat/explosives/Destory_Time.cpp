#include "combat/explosives/Destory_Time.h"

#include "engine/core/object_pool.h"

void Destory_Time::start() {
    // A pooled copy (a spark) goes back to the pool at that moment instead.
    engine::ObjectPool::of(engine()).destroy(object(), time);
}

ENGINE_COMPONENT(Destory_Time, "Destory_Time") {
    t.field("time", &Destory_Time::time).doc("seconds after start before its object is removed");
}
