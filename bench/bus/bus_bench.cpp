// Cost of one bus post as the number of listeners grows, and of one state change through the
// state machine to its subscribers.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>

#include "engine/core/app.h"
#include "engine/core/game_object.h"
#include "game/bus/event_dispatcher.h"
#include "game/bus/game_state_manager.h"

namespace tt {
namespace {

// Both logs are off so that writing them doesn't count in the timings.
AppConfig BenchConfig() {
  AppConfig c;
  c.dataDir = std::filesystem::temp_directory_path() / "taletap-bench";
  c.logToStderr = false;
  c.logToFile = false;
  return c;
}

class Listener : public Component {
 public:
  void OnEvent(const EventParam& p) {
    // A payload of another type gives null and is passed over. With the payload of 3 used below,
    // each post adds 3 to every listener's sum.
    if (const int* v = p.TryGet<int>()) sum += *v;
  }
  int64_t sum = 0;
};

void BM_PostEventToListeners(benchmark::State& state) {
  App app(BenchConfig());
  EventDispatcher* bus = EventDispatcher::Instance();
  const int n = static_cast<int>(state.range(0));
  for (int i = 0; i < n; ++i) {
    auto* l = GameObject::Create("l" + std::to_string(i))->AddComponent<Listener>();
    // Registration is done before the timed loop, which leaves only the dispatch to be measured.
    bus->RegisterListener(EventID::OnLevelReady, Callback::Of(l, &Listener::OnEvent));
  }
  const EventParam payload = 3;
  for (auto _ : state) bus->PostEvent(EventID::OnLevelReady, payload);
  // Counts deliveries, not posts: 50 posts to 100 listeners are 5000 items. The rates for 1, 10
  // and 100 listeners can then be compared directly.
  state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_PostEventToListeners)->Arg(1)->Arg(10)->Arg(100);

void BM_StateChangeToSubscribers(benchmark::State& state) {
  App app(BenchConfig());
  GameObject::Create("GameStateManager")->AddComponent<GameStateManager>();
  int64_t heard = 0;
  for (int i = 0; i < 10; ++i)
    GameStateManager::OnStateChanged().Subscribe([&heard](GameState, GameState, const EventParam&) { ++heard; });
  bool play = false;
  // The flag flips first, so the calls go Play, Pause, Play. One iteration is a single change of
  // state, not a round trip, and is meant to reach ten subscribers.
  for (auto _ : state) {
    play = !play;
    if (play) GameStateManager::Play();
    else GameStateManager::Pause();
  }
  benchmark::DoNotOptimize(heard);
}
BENCHMARK(BM_StateChangeToSubscribers);

}  // namespace
}  // namespace tt

BENCHMARK_MAIN();
