/*
 * Gives each object, copies included, its own life token with an id counted from 1.
 */
#include "engine/core/object.h"

#include <atomic>

namespace tt {

static std::atomic<uint64_t> gNextInstanceId{1};

Object::Object() : _life(std::make_shared<Life>()) { _life->id = gNextInstanceId++; }

Object::Object(const Object&) : Object() {}

Object::~Object() { _life->alive = false; }

}  // namespace tt
