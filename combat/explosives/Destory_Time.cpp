#include "combat/explosives/Destory_Time.h"

void Destory_Time::start() {
    engine().destroy(object(), time);
}

ENGINE_COMPONENT(Destory_Time, "Destory_Time") {
    t.field("time", &Destory_Time::time);
}
