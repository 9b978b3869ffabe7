/*
 * Gives objects their ids and the shared Life through which Refs learn that a target is gone. The
 * constructor links object and Life, and the destructor or renew_identity cuts that link. A Ref
 * used after that ends in dangling_ref, which aborts or throws according to the policy held here.
 */
#include "engine/core/object.h"

#include <cxxabi.h>

#include <cstdio>
#include <cstdlib>

#include "engine/core/log.h"

namespace engine {

namespace {
uint64_t next_id = 1;

#ifdef NDEBUG
DanglingRefPolicy g_policy = DanglingRefPolicy::log_and_skip;
#else
DanglingRefPolicy g_policy = DanglingRefPolicy::assert_fail;
#endif

// The demangler returns a malloc'ed buffer, hence the free; on failure it returns null, which free
// accepts, and the raw name is used.
std::string readable_type(const std::type_info& type) {
    int status = 0;
    char* name = abi::__cxa_demangle(type.name(), nullptr, nullptr, &status);
    std::string out = status == 0 && name ? name : type.name();
    std::free(name);
    return out;
}
}  // namespace

void set_dangling_ref_policy(DanglingRefPolicy policy) {
    g_policy = policy;
}

DanglingRefPolicy dangling_ref_policy() {
    return g_policy;
}

void dangling_ref(const std::type_info& type, const Life* life) {
    const std::string ref = "Ref<" + readable_type(type) + ">";
    const std::string what = life ? "a " + ref + " to '" + life->name + "', which was destroyed, was used"
                                  : "a " + ref + " that was never set was used";
    if (g_policy == DanglingRefPolicy::assert_fail) {
        std::fprintf(stderr, "assertion failed: %s\n", what.c_str());
        std::abort();
    }
    throw DanglingRef(what);
}

Object::Object() : life_(std::make_shared<Life>(Life{this, {}})), id_(next_id++) {}

void Object::renew_identity(const std::string& name) {
    id_ = next_id++;
    // With no Ref holding the old life there is nobody for it to tell: it serves as the new one.
    if (life_.use_count() == 1) {
        life_->name.clear();
        return;
    }
    // Old Refs share this Life, so it must be emptied before life_ moves on to a new one;
    // otherwise they would reach the reused object.
    life_->target = nullptr;
    life_->name = name;
    life_ = std::make_shared<Life>(Life{this, {}});
}

Object::~Object() {
    life_->target = nullptr;
}

}  // namespace engine
