#pragma once
// The level scene "3_Battle": the level loader, the level camera with its controller, and the
// in-level sound. The scene build list names this builder.
namespace tt {

class Scene;

inline constexpr const char* kBattleSceneName = "3_Battle";

void BuildBattleScene(Scene& scene);

}  // namespace tt
