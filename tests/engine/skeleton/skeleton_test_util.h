#pragma once
// Shared fixtures: the sample level skeleton and a small inline one.
#include <memory>
#include <string>

#include "engine/skeleton/skeleton_json.h"

namespace tt::testing_skel {

inline std::string DataPath(const std::string& name) { return std::string(TALETAP_SKELETON_TEST_DATA "/") + name; }

inline std::shared_ptr<SkeletonData> SampleLevel() { return SkeletonJson::ReadFile(DataPath("sample_level.json")); }

}  // namespace tt::testing_skel
