/*
 * Gives each object its id and the handle its destructor marks dead.
 */
#include "engine/core/Object.h"

#include <atomic>

namespace eng {
namespace {
std::atomic<uint64_t> g_nextId{1};
}
Object::Object() : handle_(std::make_shared<LiveHandle>()), instanceId_(g_nextId++) {}
Object::~Object() { handle_->alive = false; }
}  // namespace eng
